-- The entity tag a listing reports for a stored object: the MD5 digest of its bytes in hex, as the hosted
-- storage reports it.
ALTER TABLE stand_in.storage_object ADD COLUMN IF NOT EXISTS etag text;

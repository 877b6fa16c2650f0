-- Private helpers of the application's schema (not served over REST).
CREATE SCHEMA IF NOT EXISTS app;
GRANT USAGE ON SCHEMA app TO anon, authenticated, service_role;

-- The practice's wall-clock zone (setting app.local_time_zone, default Europe/Berlin).
CREATE OR REPLACE FUNCTION app.local_time_zone() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('app.local_time_zone', true), ''), 'Europe/Berlin')
$$;

-- The practice's local wall clock, for zone-less columns filled by default.
CREATE OR REPLACE FUNCTION app.local_now() RETURNS timestamp
LANGUAGE sql STABLE AS $$
  SELECT now() AT TIME ZONE app.local_time_zone()
$$;

-- True when the statement runs for a request role of the gateway, not for the backend itself
-- (service role, migrations, SECURITY DEFINER procedures).
CREATE OR REPLACE FUNCTION app.is_client() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT current_user IN ('anon', 'authenticated')
$$;

-- Columns whose values differ between two renderings of a row.
CREATE OR REPLACE FUNCTION app.changed_columns(old_row jsonb, new_row jsonb) RETURNS text[]
LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(array_agg(k), '{}') FROM jsonb_object_keys(new_row) AS k
  WHERE (old_row -> k) IS DISTINCT FROM (new_row -> k)
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA app TO anon, authenticated, service_role;

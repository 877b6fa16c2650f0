-- Devices: a client may clear the remote sign-out request only together with the mark that the device
-- carried it out (the device signed in and in use again); a pending request stays until it is carried out.
CREATE OR REPLACE FUNCTION app.tg_office_device_owned() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF app.is_client() THEN
    IF TG_OP = 'INSERT' THEN
      NEW.sign_out_requested_at := NULL;
    ELSIF NOT (OLD.sign_out_at IS NOT NULL AND NEW.sign_out_at IS NULL AND NEW.sign_out_requested_at IS NULL) THEN
      NEW.sign_out_requested_at := OLD.sign_out_requested_at;
    END IF;
    NEW.session_id := nullif(auth.jwt() ->> 'session_id', '')::uuid;
  END IF;
  RETURN NEW;
END
$$;

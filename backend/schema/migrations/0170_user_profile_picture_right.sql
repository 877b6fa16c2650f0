-- user_profile: another person's picture is changed by admins only, like roles and unlock PINs.
CREATE OR REPLACE FUNCTION app.tg_user_profile_rights() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  ch text[];
BEGIN
  IF NOT app.is_client() THEN
    RETURN NEW;
  END IF;
  NEW.email := OLD.email;
  ch := app.row_changes(OLD, NEW);
  IF ch && ARRAY['uuid', 'office_id'] THEN
    RAISE EXCEPTION 'uuid and office_id of a profile cannot be changed' USING ERRCODE = '42501';
  END IF;
  IF ch && ARRAY['role'] THEN
    PERFORM app.require_admin();
    IF OLD.role = 'admin' AND NOT EXISTS (
         SELECT 1 FROM public.user_profile p
         WHERE p.office_id = OLD.office_id AND p.role = 'admin' AND p.id <> OLD.id) THEN
      RAISE EXCEPTION 'the last admin of a practice cannot be demoted' USING ERRCODE = '42501';
    END IF;
  END IF;
  IF ch && ARRAY['unlock_pin_hash', 'unlock_pin_salt', 'unlock_pin_updated_at', 'image_url']
     AND OLD.uuid IS DISTINCT FROM auth.uid() THEN
    PERFORM app.require_admin();
  END IF;
  RETURN NEW;
END
$$;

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

-- A local user needs a first or a last name; one of them is enough.
CREATE OR REPLACE FUNCTION public.create_local_office_user(p_first_name text, p_last_name text, p_role text)
RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_office bigint := app.current_office_id();
  v_row json;
BEGIN
  IF v_office IS NULL OR app.current_role() IS DISTINCT FROM 'admin' THEN
    RAISE EXCEPTION 'admin required' USING ERRCODE = '42501';
  END IF;
  IF p_role IS NULL OR p_role NOT IN ('admin', 'therapist', 'receptionist') THEN
    RAISE EXCEPTION 'invalid role: %', coalesce(p_role, 'null') USING ERRCODE = '22023';
  END IF;
  IF coalesce(trim(p_first_name), '') = '' AND coalesce(trim(p_last_name), '') = '' THEN
    RAISE EXCEPTION 'a first or a last name is required' USING ERRCODE = '23514';
  END IF;
  INSERT INTO public.user_profile AS p (uuid, office_id, email, first_name, last_name, role)
  VALUES (gen_random_uuid(), v_office, '', trim(coalesce(p_first_name, '')), trim(coalesce(p_last_name, '')), p_role)
  RETURNING to_json(p) INTO v_row;
  RETURN v_row;
END
$$;

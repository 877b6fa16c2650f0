-- Stand-in administration (service role only): practice set-up, which has no client flow.

-- Creates a practice with its first admin, the account given by its auth user id. Returns the practice id.
CREATE OR REPLACE FUNCTION stand_in.create_office(p_name text, p_admin_user_id uuid,
                                                  p_first_name text DEFAULT NULL, p_last_name text DEFAULT NULL)
RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_office bigint;
  v_email text;
BEGIN
  SELECT u.email INTO v_email FROM auth.users u WHERE u.id = p_admin_user_id;
  IF v_email IS NULL THEN
    RAISE EXCEPTION 'no account %', p_admin_user_id USING ERRCODE = 'P0002';
  END IF;
  IF EXISTS (SELECT 1 FROM public.user_profile p WHERE p.uuid = p_admin_user_id AND p.office_id IS NOT NULL) THEN
    RAISE EXCEPTION 'account % already belongs to a practice', p_admin_user_id USING ERRCODE = '23505';
  END IF;
  INSERT INTO public.office (name) VALUES (p_name) RETURNING id INTO v_office;
  DELETE FROM public.user_profile WHERE uuid = p_admin_user_id;
  INSERT INTO public.user_profile (uuid, office_id, email, first_name, last_name, role)
  VALUES (p_admin_user_id, v_office, lower(v_email), p_first_name, p_last_name, 'admin');
  RETURN v_office;
END
$$;

-- Adds an account of an existing practice with the given role. Returns the profile id.
CREATE OR REPLACE FUNCTION stand_in.add_office_user(p_office_id bigint, p_user_id uuid, p_role text,
                                                    p_first_name text DEFAULT NULL, p_last_name text DEFAULT NULL)
RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_profile bigint;
  v_email text;
BEGIN
  SELECT u.email INTO v_email FROM auth.users u WHERE u.id = p_user_id;
  IF v_email IS NULL THEN
    RAISE EXCEPTION 'no account %', p_user_id USING ERRCODE = 'P0002';
  END IF;
  INSERT INTO public.user_profile (uuid, office_id, email, first_name, last_name, role)
  VALUES (p_user_id, p_office_id, lower(v_email), p_first_name, p_last_name, p_role)
  RETURNING id INTO v_profile;
  RETURN v_profile;
END
$$;

REVOKE ALL ON FUNCTION stand_in.create_office(text, uuid, text, text), stand_in.add_office_user(bigint, uuid, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION stand_in.create_office(text, uuid, text, text), stand_in.add_office_user(bigint, uuid, text, text, text) TO service_role;

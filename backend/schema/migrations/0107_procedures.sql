-- The remote procedures, called as POST /rest/v1/rpc/<name> under the caller's token. They run as the
-- caller (row-level security applies) unless they must write what the caller may not; those run as
-- definer with a fixed search_path and check the caller's practice and role first. Identifiers in
-- dynamic SQL come from fixed lists and are quoted with format('%I').

-- The account's practice follows its profile into the token's app metadata.
CREATE OR REPLACE FUNCTION app.tg_profile_app_metadata() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') AND (TG_OP = 'DELETE' OR OLD.uuid IS DISTINCT FROM NEW.uuid) THEN
    UPDATE auth.users SET raw_app_meta_data = raw_app_meta_data - 'office_id', updated_at = now() WHERE id = OLD.uuid;
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    UPDATE auth.users
    SET raw_app_meta_data = CASE WHEN NEW.office_id IS NULL THEN raw_app_meta_data - 'office_id'
                                 ELSE raw_app_meta_data || jsonb_build_object('office_id', NEW.office_id) END,
        updated_at = now()
    WHERE id = NEW.uuid;
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER profile_app_metadata AFTER INSERT OR UPDATE OF office_id, uuid OR DELETE ON public.user_profile
  FOR EACH ROW EXECUTE FUNCTION app.tg_profile_app_metadata();

-- Replaces every row of a child or link table that belongs to one parent by the given rows and returns
-- the rows now stored, in the order given. Only the listed (table, parent column) pairs are allowed.
-- Rows take missing columns from their defaults; any id in them is ignored; the parent column and
-- office_id are forced from the parent. Link rows naming a treatment twice keep the last one.
CREATE OR REPLACE FUNCTION public.replace_child_rows(p_table text, p_parent_column text, p_parent_id bigint, p_rows jsonb)
RETURNS json
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_parent_table text;
  v_office bigint;
  v_columns text[];
  v_rows jsonb;
  v_row jsonb;
  v_keys text[];
  v_unknown text;
  v_list text;
  v_stored text;
  v_result text[] := '{}';
BEGIN
  v_parent_table := CASE p_table || '.' || p_parent_column
    WHEN 'therapist_working_hours.therapist_id' THEN 'therapist'
    WHEN 'therapist_shifts.therapist_id' THEN 'therapist'
    WHEN 'invoice_item.invoice_id' THEN 'invoice'
    WHEN 'heilpraktiker_service_block_item.block_id' THEN 'heilpraktiker_service_block'
    WHEN 'appointment_heilpraktiker_item.appointment_id' THEN 'appointment'
    WHEN 'therapist_treatment.therapist_id' THEN 'therapist'
    WHEN 'prescription_treatment.prescription_id' THEN 'prescription'
    WHEN 'appointment_treatment.appointment_id' THEN 'appointment'
  END;
  IF v_parent_table IS NULL THEN
    RAISE EXCEPTION 'table not allowed' USING ERRCODE = '42501';
  END IF;
  IF p_rows IS NULL OR jsonb_typeof(p_rows) <> 'array' THEN
    RAISE EXCEPTION 'p_rows must be a JSON array' USING ERRCODE = '22023';
  END IF;

  -- The parent must be visible to the caller, that is, belong to the caller's practice.
  EXECUTE format('SELECT office_id FROM public.%I WHERE id = $1', v_parent_table) INTO v_office USING p_parent_id;
  IF v_office IS NULL OR (NOT app.is_service_request() AND v_office IS DISTINCT FROM app.current_office_id()) THEN
    RAISE EXCEPTION 'parent row % of % not found in this practice', p_parent_id, v_parent_table USING ERRCODE = '42501';
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('replace_child_rows:' || p_table || ':' || p_parent_id, 0));

  SELECT array_agg(a.attname::text) INTO v_columns
  FROM pg_attribute a
  WHERE a.attrelid = format('public.%I', p_table)::regclass AND a.attnum > 0 AND NOT a.attisdropped;

  v_rows := p_rows;
  IF p_table IN ('therapist_treatment', 'prescription_treatment', 'appointment_treatment') THEN
    SELECT coalesce(jsonb_agg(e ORDER BY ord), '[]') INTO v_rows
    FROM (SELECT DISTINCT ON (e ->> 'treatment_id') e, ord
          FROM jsonb_array_elements(p_rows) WITH ORDINALITY AS x(e, ord)
          ORDER BY e ->> 'treatment_id', ord DESC) AS last_per_treatment;
  END IF;

  EXECUTE format('DELETE FROM public.%I WHERE %I = $1', p_table, p_parent_column) USING p_parent_id;

  FOR v_row IN SELECT e FROM jsonb_array_elements(v_rows) AS e LOOP
    IF jsonb_typeof(v_row) <> 'object' THEN
      RAISE EXCEPTION 'every row must be a JSON object' USING ERRCODE = '22023';
    END IF;
    v_row := (v_row - 'id') || jsonb_build_object(p_parent_column, p_parent_id, 'office_id', v_office);
    SELECT array_agg(k) INTO v_keys FROM jsonb_object_keys(v_row) AS k;
    SELECT k INTO v_unknown FROM unnest(v_keys) AS k WHERE NOT k = ANY (v_columns) LIMIT 1;
    IF v_unknown IS NOT NULL THEN
      RAISE EXCEPTION 'column "%" of relation "%" does not exist', v_unknown, p_table USING ERRCODE = '42703';
    END IF;
    SELECT string_agg(format('%I', k), ', ') INTO v_list FROM unnest(v_keys) AS k;
    EXECUTE format('INSERT INTO public.%1$I AS t (%2$s) SELECT %2$s FROM jsonb_populate_record(NULL::public.%1$I, $1) RETURNING to_json(t)::text',
                   p_table, v_list)
      INTO v_stored USING v_row;
    v_result := v_result || v_stored;
  END LOOP;
  RETURN ('[' || array_to_string(v_result, ',') || ']')::json;
END
$$;

-- Accepts the newest open invitation for the caller's confirmed e-mail address: marks it accepted and
-- creates the caller's profile in that practice. Returns the number of invitations accepted.
CREATE OR REPLACE FUNCTION public.accept_office_invitation_by_email() RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_uid uuid := auth.uid();
  v_email text;
  v_invitation public.office_invitation;
  v_profile public.user_profile;
BEGIN
  SELECT lower(u.email) INTO v_email FROM auth.users u WHERE u.id = v_uid AND u.email_confirmed_at IS NOT NULL;
  IF v_email IS NULL OR v_email = '' THEN
    RETURN 0;
  END IF;
  SELECT * INTO v_invitation FROM public.office_invitation i
  WHERE lower(i.email) = v_email AND i.accepted_at IS NULL
  ORDER BY i.created_at DESC, i.id DESC LIMIT 1 FOR UPDATE;
  IF v_invitation.id IS NULL THEN
    RETURN 0;
  END IF;
  SELECT * INTO v_profile FROM public.user_profile p WHERE p.uuid = v_uid FOR UPDATE;
  IF v_profile.id IS NOT NULL AND v_profile.office_id IS NOT NULL AND v_profile.office_id <> v_invitation.office_id THEN
    RETURN 0;
  END IF;
  UPDATE public.office_invitation SET accepted_at = now() WHERE id = v_invitation.id;
  IF v_profile.id IS NULL THEN
    INSERT INTO public.user_profile (uuid, office_id, email, first_name, last_name, role)
    VALUES (v_uid, v_invitation.office_id, v_email, v_invitation.first_name, v_invitation.last_name, v_invitation.role);
  ELSIF v_profile.office_id IS NULL THEN
    UPDATE public.user_profile
    SET office_id = v_invitation.office_id, role = v_invitation.role,
        first_name = coalesce(v_invitation.first_name, first_name), last_name = coalesce(v_invitation.last_name, last_name)
    WHERE id = v_profile.id;
  END IF;
  RETURN 1;
END
$$;

-- A user without an account of their own (unlocks on the device by PIN). Admins only.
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
  IF coalesce(trim(p_first_name), '') = '' OR coalesce(trim(p_last_name), '') = '' THEN
    RAISE EXCEPTION 'first and last name are required' USING ERRCODE = '23514';
  END IF;
  INSERT INTO public.user_profile AS p (uuid, office_id, email, first_name, last_name, role)
  VALUES (gen_random_uuid(), v_office, '', trim(p_first_name), trim(p_last_name), p_role)
  RETURNING to_json(p) INTO v_row;
  RETURN v_row;
END
$$;

-- "latitude,longitude" of a five-digit postal code, or null.
CREATE OR REPLACE FUNCTION public.geocode_zip(p_zip text) RETURNS text
LANGUAGE sql STABLE SECURITY INVOKER SET search_path = '' AS $$
  SELECT g.latitude::text || ',' || g.longitude::text
  FROM public.plz_geocache g
  WHERE trim(p_zip) ~ '^[0-9]{5}$' AND g.zip = trim(p_zip)
$$;

-- Merges a duplicate patient into another: every row of the duplicate moves over, empty fields of the
-- target are filled from the duplicate, two placeholder prescriptions become one, and the duplicate is
-- soft-deleted. Needs delete_records and a role other than therapist.
CREATE OR REPLACE FUNCTION public.merge_patients(p_source bigint, p_target bigint) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_office bigint := app.current_office_id();
  v_source jsonb;
  v_target jsonb;
  v_merged jsonb;
  v_key text;
  v_source_orphan bigint;
  v_target_orphan bigint;
  v_list text;
  t text;
BEGIN
  IF p_source IS NULL OR p_target IS NULL OR p_source = p_target THEN
    RAISE EXCEPTION 'source and target must be two different patients' USING ERRCODE = '22023';
  END IF;
  IF v_office IS NULL OR app.current_role() IS NULL OR app.current_role() = 'therapist' OR NOT app.has_right('delete_records') THEN
    RAISE EXCEPTION 'delete_records required' USING ERRCODE = '42501';
  END IF;
  SELECT to_jsonb(p) INTO v_source FROM public.patient p WHERE p.id = p_source AND p.office_id = v_office AND NOT p.deleted FOR UPDATE;
  SELECT to_jsonb(p) INTO v_target FROM public.patient p WHERE p.id = p_target AND p.office_id = v_office AND NOT p.deleted FOR UPDATE;
  IF v_source IS NULL OR v_target IS NULL THEN
    RAISE EXCEPTION 'both patients must belong to this practice' USING ERRCODE = '42501';
  END IF;

  SELECT r.id INTO v_source_orphan FROM public.prescription r
  WHERE r.office_id = v_office AND r.patient_id = p_source AND r.type = 'orphan' AND NOT r.deleted ORDER BY r.id LIMIT 1;
  SELECT r.id INTO v_target_orphan FROM public.prescription r
  WHERE r.office_id = v_office AND r.patient_id = p_target AND r.type = 'orphan' AND NOT r.deleted ORDER BY r.id LIMIT 1;
  IF v_source_orphan IS NOT NULL AND v_target_orphan IS NOT NULL THEN
    UPDATE public.appointment SET prescription_id = v_target_orphan
    WHERE office_id = v_office AND prescription_id = v_source_orphan;
    UPDATE public.prescription SET deleted = true WHERE office_id = v_office AND id = v_source_orphan;
  END IF;

  FOREACH t IN ARRAY ARRAY['appointment', 'prescription', 'invoice', 'pain_areas', 'patient_signature', 'patient_images',
                           'patient_referral', 'waitlist_entries', 'sent_email', 'letter_dispatch'] LOOP
    EXECUTE format('UPDATE public.%I SET patient_id = $1 WHERE office_id = $2 AND patient_id = $3', t)
      USING p_target, v_office, p_source;
  END LOOP;

  v_merged := v_target;
  FOR v_key IN SELECT k FROM jsonb_object_keys(v_target) AS k
               WHERE k NOT IN ('id', 'office_id', 'created_at', 'updated_at', 'deleted', 'email_hash') LOOP
    IF (v_target -> v_key = 'null' OR v_target -> v_key = '""') AND v_source -> v_key <> 'null' THEN
      v_merged := jsonb_set(v_merged, ARRAY[v_key], v_source -> v_key);
      IF v_key = 'email' THEN
        v_merged := jsonb_set(v_merged, '{email_hash}', v_source -> 'email_hash');
      END IF;
    END IF;
  END LOOP;
  SELECT string_agg(format('%I', k), ', ') INTO v_list
  FROM jsonb_object_keys(v_merged) AS k WHERE k NOT IN ('id', 'office_id', 'created_at', 'updated_at');
  EXECUTE format('UPDATE public.patient SET (%1$s) = (SELECT %1$s FROM jsonb_populate_record(NULL::public.patient, $1)) WHERE id = $2',
                 v_list)
    USING v_merged, p_target;

  UPDATE public.patient SET deleted = true WHERE id = p_source;
END
$$;

-- The invoice's public number "R<YYMM>-<counter>" from the practice's counter; an invoice keeps the
-- number it has. Never gives a number twice within a practice.
CREATE OR REPLACE FUNCTION public.assign_public_invoice_number(p_invoice_id bigint) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_invoice public.invoice;
  v_counter bigint;
  v_prefix text;
  v_number text;
BEGIN
  SELECT * INTO v_invoice FROM public.invoice i WHERE i.id = p_invoice_id FOR UPDATE;
  IF v_invoice.id IS NULL THEN
    RAISE EXCEPTION 'invoice % not found', p_invoice_id USING ERRCODE = 'P0002';
  END IF;
  IF NOT app.is_service_request() AND v_invoice.office_id IS DISTINCT FROM app.current_office_id() THEN
    RAISE EXCEPTION 'invoice % belongs to another practice', p_invoice_id USING ERRCODE = '42501';
  END IF;
  IF coalesce(v_invoice.public_invoice_number, '') <> '' THEN
    RETURN v_invoice.public_invoice_number;
  END IF;
  SELECT coalesce(o.invoice_number_next, 1) INTO v_counter FROM public.office o WHERE o.id = v_invoice.office_id FOR UPDATE;
  v_prefix := 'R' || to_char(now() AT TIME ZONE app.local_time_zone(), 'YYMM') || '-';
  LOOP
    v_number := v_prefix || v_counter;
    EXIT WHEN NOT EXISTS (SELECT 1 FROM public.invoice i
                          WHERE i.office_id = v_invoice.office_id AND i.public_invoice_number = v_number);
    v_counter := v_counter + 1;
  END LOOP;
  UPDATE public.invoice SET public_invoice_number = v_number WHERE id = v_invoice.id;
  UPDATE public.office SET invoice_number_next = v_counter + 1 WHERE id = v_invoice.office_id;
  RETURN v_number;
END
$$;

-- Adds the accident insurers of the shared catalogue that the practice lacks (by IK, else by name).
CREATE OR REPLACE FUNCTION public.seed_accident_insurers(p_office_id bigint) RETURNS integer
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_count integer;
BEGIN
  IF p_office_id IS NULL OR p_office_id IS DISTINCT FROM app.current_office_id() THEN
    RAISE EXCEPTION 'not your practice' USING ERRCODE = '42501';
  END IF;
  PERFORM app.require_right('office_settings');
  INSERT INTO public.accident_insurer (office_id, name, ik, street, house_number, zip, city, email)
  SELECT p_office_id, d.name, d.ik, d.street, d.house_number, d.zip, d.city, d.email
  FROM app.default_accident_insurer d
  WHERE NOT EXISTS (
    SELECT 1 FROM public.accident_insurer a
    WHERE a.office_id = p_office_id AND NOT a.deleted
      AND CASE WHEN coalesce(d.ik, '') <> '' THEN a.ik = d.ik ELSE lower(a.name) = lower(d.name) END)
  ORDER BY d.id;
  GET DIAGNOSTICS v_count = ROW_COUNT;
  RETURN v_count;
END
$$;

INSERT INTO app.default_accident_insurer (name) VALUES
  ('Berufsgenossenschaft Rohstoffe und chemische Industrie (BG RCI)'),
  ('Berufsgenossenschaft Holz und Metall (BGHM)'),
  ('Berufsgenossenschaft Energie Textil Elektro Medienerzeugnisse (BG ETEM)'),
  ('Berufsgenossenschaft Nahrungsmittel und Gastgewerbe (BGN)'),
  ('Berufsgenossenschaft der Bauwirtschaft (BG BAU)'),
  ('Berufsgenossenschaft Handel und Warenlogistik (BGHW)'),
  ('Verwaltungs-Berufsgenossenschaft (VBG)'),
  ('Berufsgenossenschaft Verkehrswirtschaft Post-Logistik Telekommunikation (BG Verkehr)'),
  ('Berufsgenossenschaft für Gesundheitsdienst und Wohlfahrtspflege (BGW)'),
  ('Sozialversicherung für Landwirtschaft, Forsten und Gartenbau (SVLFG)');

REVOKE ALL ON FUNCTION public.replace_child_rows(text, text, bigint, jsonb), public.accept_office_invitation_by_email(),
  public.create_local_office_user(text, text, text), public.geocode_zip(text), public.merge_patients(bigint, bigint),
  public.assign_public_invoice_number(bigint), public.seed_accident_insurers(bigint) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.replace_child_rows(text, text, bigint, jsonb), public.accept_office_invitation_by_email(),
  public.create_local_office_user(text, text, text), public.geocode_zip(text), public.merge_patients(bigint, bigint),
  public.assign_public_invoice_number(bigint), public.seed_accident_insurers(bigint) TO authenticated, service_role;

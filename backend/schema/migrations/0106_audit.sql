-- The practice's change history. Identity comes from the token (user_id); the acting person named by the
-- x-actor-* request headers is recorded beside it as an annotation and never authorises anything.
-- PIN hashes and salts are left out of the recorded changes.

CREATE OR REPLACE FUNCTION app.request_header(name text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT nullif(nullif(current_setting('request.headers', true), '')::jsonb ->> name, '')
$$;

CREATE OR REPLACE FUNCTION app.actor_name() RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v text := app.request_header('x-actor-name-b64');
BEGIN
  IF v IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN nullif(convert_from(decode(v, 'base64'), 'UTF8'), '');
EXCEPTION WHEN others THEN
  RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION app.audit_label(tab text, r jsonb) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN tab IN ('patient', 'therapist') THEN nullif(trim(concat_ws(' ', nullif(r ->> 'first_name', ''), nullif(r ->> 'last_name', ''))), '')
    WHEN tab = 'invoice' THEN r ->> 'public_invoice_number'
    ELSE coalesce(r ->> 'name', r ->> 'title', r ->> 'identifier')
  END
$$;

CREATE OR REPLACE FUNCTION app.tg_audit() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_old jsonb := CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END;
  v_new jsonb := CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END;
  v_row jsonb := coalesce(v_new, v_old);
  v_changes jsonb;
  v_hidden text[] := ARRAY['updated_at', 'unlock_pin_hash', 'unlock_pin_salt', 'questionnaire_pin_hash', 'questionnaire_pin_salt'];
  v_office bigint;
BEGIN
  v_office := CASE WHEN TG_TABLE_NAME = 'office' THEN (v_row ->> 'id')::bigint ELSE (v_row ->> 'office_id')::bigint END;
  -- Rows removed with their practice leave no history.
  IF v_office IS NULL OR (TG_OP = 'DELETE' AND NOT EXISTS (SELECT 1 FROM public.office o WHERE o.id = v_office)) THEN
    RETURN NULL;
  END IF;
  SELECT jsonb_object_agg(k, jsonb_build_object('old', coalesce(v_old -> k, 'null'), 'new', coalesce(v_new -> k, 'null')))
    INTO v_changes
  FROM jsonb_object_keys(v_row) AS k
  WHERE NOT k = ANY (v_hidden)
    AND (v_old -> k) IS DISTINCT FROM (v_new -> k)
    AND NOT (TG_OP = 'INSERT' AND v_new -> k = 'null')
    AND NOT (TG_OP = 'DELETE' AND v_old -> k = 'null');
  IF TG_OP = 'UPDATE' AND v_changes IS NULL THEN
    RETURN NULL;
  END IF;
  INSERT INTO public.audit_log (office_id, table_name, record_id, operation, subject_label, changes,
                                actor_name, actor_role, source, user_id)
  VALUES (v_office, TG_TABLE_NAME, (v_row ->> 'id')::bigint, lower(TG_OP), app.audit_label(TG_TABLE_NAME, v_row),
          v_changes, app.actor_name(), app.request_header('x-actor-role'), app.request_header('x-actor-source'),
          auth.uid());
  RETURN NULL;
END
$$;

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['patient', 'therapist', 'prescription', 'appointment', 'invoice', 'treatment', 'office',
      'office_document', 'email_templates', 'therapist_absence', 'therapist_working_hours', 'therapist_treatment',
      'calendar_day_note', 'prescription_treatment', 'invoice_item', 'appointment_treatment', 'pain_areas',
      'patient_signature', 'heilpraktiker_service_block', 'heilpraktiker_service_block_item'] LOOP
    EXECUTE format('CREATE TRIGGER audit_changes AFTER INSERT OR UPDATE OR DELETE ON public.%I
                      FOR EACH ROW EXECUTE FUNCTION app.tg_audit()', t);
  END LOOP;
END
$$;

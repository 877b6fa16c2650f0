-- Who the caller is (from the signed token through user_profile, never from request headers), the
-- in-practice rights, the table privileges and the row-level security that keeps every row in its practice.

CREATE OR REPLACE FUNCTION app.current_office_id() RETURNS bigint
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT p.office_id FROM public.user_profile p WHERE p.uuid = auth.uid()
$$;

-- The account's role in its practice; none without a profile in a practice.
CREATE OR REPLACE FUNCTION app.current_role() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT p.role FROM public.user_profile p WHERE p.uuid = auth.uid() AND p.office_id IS NOT NULL
$$;

-- Default rights of the non-admin roles.
CREATE OR REPLACE FUNCTION app.default_rights() RETURNS jsonb
LANGUAGE sql IMMUTABLE AS $$
  SELECT '{
    "therapist": {"backoffice_tabs": false, "messages_tab": false, "change_appointment_times": true,
                  "change_appointment_times_mobile": true, "delete_records": false, "view_history": false,
                  "manage_therapists": false, "create_therapists": false, "edit_therapist_image": true,
                  "manage_absences": false, "finance_statistics": false, "office_settings": false},
    "receptionist": {"backoffice_tabs": true, "messages_tab": true, "change_appointment_times": true,
                     "change_appointment_times_mobile": true, "delete_records": true, "view_history": true,
                     "manage_therapists": true, "create_therapists": false, "edit_therapist_image": true,
                     "manage_absences": true, "finance_statistics": false, "office_settings": false}
  }'::jsonb
$$;

-- Admins hold every right; other roles the practice's override when it is a boolean, else the default.
-- No profile or an unknown role holds none.
CREATE OR REPLACE FUNCTION app.has_right(right_key text) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_role text;
  v_permissions jsonb;
  v_value jsonb;
BEGIN
  SELECT p.role, o.role_permissions INTO v_role, v_permissions
  FROM public.user_profile p JOIN public.office o ON o.id = p.office_id
  WHERE p.uuid = auth.uid();
  IF v_role IS NULL THEN
    RETURN false;
  END IF;
  IF v_role = 'admin' THEN
    RETURN true;
  END IF;
  IF jsonb_typeof(v_permissions) = 'string' THEN
    BEGIN
      v_permissions := (v_permissions #>> '{}')::jsonb;
    EXCEPTION WHEN others THEN
      v_permissions := NULL;
    END;
  END IF;
  v_value := v_permissions -> v_role -> right_key;
  IF jsonb_typeof(v_value) = 'boolean' THEN
    RETURN v_value::text::boolean;
  END IF;
  RETURN coalesce((app.default_rights() -> v_role ->> right_key)::boolean, false);
END
$$;

CREATE OR REPLACE FUNCTION app.require_right(right_key text) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF NOT app.has_right(right_key) THEN
    RAISE EXCEPTION '% required', right_key USING ERRCODE = '42501';
  END IF;
END
$$;

CREATE OR REPLACE FUNCTION app.require_admin() RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF app.current_role() IS DISTINCT FROM 'admin' THEN
    RAISE EXCEPTION 'admin required' USING ERRCODE = '42501';
  END IF;
END
$$;

-- True for the service role's requests (the backend's own functions); decided from the token, so it
-- holds inside SECURITY DEFINER procedures too.
CREATE OR REPLACE FUNCTION app.is_service_request() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce(auth.role() = 'service_role', false) OR current_user = 'service_role'
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA app TO anon, authenticated, service_role;

-- Privileges. The service role (the backend's functions) may do everything and bypasses RLS.
GRANT ALL ON ALL TABLES IN SCHEMA public TO service_role;
GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO service_role;
GRANT SELECT ON app.default_accident_insurer TO authenticated, service_role;

DO $$
DECLARE
  t text;
  -- Practice tables the app reads and writes (soft delete: no DELETE right).
  entity_tables text[] := ARRAY[
    'office_document', 'room', 'therapist', 'therapist_absence', 'therapist_meetings', 'treatment',
    'heilpraktiker_service_block', 'patient', 'pain_areas', 'patient_images', 'patient_referral',
    'patient_signature', 'anamnesis_form', 'prescription', 'appointment', 'waitlist_entries',
    'calendar_day_note', 'invoice', 'bank_transaction', 'gkv_billing_run', 'gkv_tariff', 'health_insurer',
    'accident_insurer', 'email_templates'];
  -- Hard-delete tables: links (removeAssociation) and the children replaced by replace_child_rows.
  hard_delete_tables text[] := ARRAY[
    'therapist_treatment', 'prescription_treatment', 'appointment_treatment', 'therapist_working_hours',
    'therapist_shifts', 'invoice_item', 'heilpraktiker_service_block_item', 'appointment_heilpraktiker_item'];
BEGIN
  FOREACH t IN ARRAY entity_tables || hard_delete_tables LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE ON public.%I TO authenticated', t);
    EXECUTE format('CREATE POLICY practice_select ON public.%I FOR SELECT TO authenticated
                      USING (office_id = (SELECT app.current_office_id()))', t);
    EXECUTE format('CREATE POLICY practice_insert ON public.%I FOR INSERT TO authenticated
                      WITH CHECK (office_id = (SELECT app.current_office_id()))', t);
    EXECUTE format('CREATE POLICY practice_update ON public.%I FOR UPDATE TO authenticated
                      USING (office_id = (SELECT app.current_office_id()))
                      WITH CHECK (office_id = (SELECT app.current_office_id()))', t);
  END LOOP;
  FOREACH t IN ARRAY hard_delete_tables LOOP
    EXECUTE format('GRANT DELETE ON public.%I TO authenticated', t);
    EXECUTE format('CREATE POLICY practice_delete ON public.%I FOR DELETE TO authenticated
                      USING (office_id = (SELECT app.current_office_id()))', t);
  END LOOP;
END
$$;

-- The practice row itself: a caller sees and updates exactly its own practice.
ALTER TABLE public.office ENABLE ROW LEVEL SECURITY;
GRANT SELECT, UPDATE ON public.office TO authenticated;
CREATE POLICY office_select ON public.office FOR SELECT TO authenticated
  USING (id = (SELECT app.current_office_id()));
CREATE POLICY office_update ON public.office FOR UPDATE TO authenticated
  USING (id = (SELECT app.current_office_id())) WITH CHECK (id = (SELECT app.current_office_id()));

-- Profiles of the practice, and one's own profile also without a practice. Rows are created and deleted
-- by procedures and functions only.
ALTER TABLE public.user_profile ENABLE ROW LEVEL SECURITY;
GRANT SELECT, UPDATE ON public.user_profile TO authenticated;
CREATE POLICY user_profile_select ON public.user_profile FOR SELECT TO authenticated
  USING (office_id = (SELECT app.current_office_id()) OR uuid = auth.uid());
CREATE POLICY user_profile_update ON public.user_profile FOR UPDATE TO authenticated
  USING (office_id = (SELECT app.current_office_id()) OR uuid = auth.uid())
  WITH CHECK (office_id = (SELECT app.current_office_id()) OR uuid = auth.uid());

-- Invitations are created by a server function; admins may delete them.
ALTER TABLE public.office_invitation ENABLE ROW LEVEL SECURITY;
GRANT SELECT, DELETE ON public.office_invitation TO authenticated;
CREATE POLICY office_invitation_select ON public.office_invitation FOR SELECT TO authenticated
  USING (office_id = (SELECT app.current_office_id()));
CREATE POLICY office_invitation_delete ON public.office_invitation FOR DELETE TO authenticated
  USING (office_id = (SELECT app.current_office_id()) AND (SELECT app.current_role()) = 'admin');

-- Rows written only by the backend; readable within the practice.
ALTER TABLE public.sent_email ENABLE ROW LEVEL SECURITY;
GRANT SELECT, UPDATE ON public.sent_email TO authenticated;
CREATE POLICY practice_select ON public.sent_email FOR SELECT TO authenticated
  USING (office_id = (SELECT app.current_office_id()));
CREATE POLICY practice_update ON public.sent_email FOR UPDATE TO authenticated
  USING (office_id = (SELECT app.current_office_id())) WITH CHECK (office_id = (SELECT app.current_office_id()));

ALTER TABLE public.letter_dispatch ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.letter_dispatch TO authenticated;
CREATE POLICY practice_select ON public.letter_dispatch FOR SELECT TO authenticated
  USING (office_id = (SELECT app.current_office_id()));

ALTER TABLE public.patient_review_feedback ENABLE ROW LEVEL SECURITY;
GRANT SELECT, UPDATE ON public.patient_review_feedback TO authenticated;
CREATE POLICY practice_select ON public.patient_review_feedback FOR SELECT TO authenticated
  USING (office_id = (SELECT app.current_office_id()));
CREATE POLICY practice_update ON public.patient_review_feedback FOR UPDATE TO authenticated
  USING (office_id = (SELECT app.current_office_id())) WITH CHECK (office_id = (SELECT app.current_office_id()));

ALTER TABLE public.bank_sync_state ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.bank_sync_state TO authenticated;
CREATE POLICY practice_select ON public.bank_sync_state FOR SELECT TO authenticated
  USING (office_id = (SELECT app.current_office_id()));

-- The practice's history, for holders of view_history; written only by triggers.
ALTER TABLE public.audit_log ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.audit_log TO authenticated;
CREATE POLICY audit_log_select ON public.audit_log FOR SELECT TO authenticated
  USING (office_id = (SELECT app.current_office_id()) AND (SELECT app.has_right('view_history')));

-- Bank test payloads: admins of test practices only.
ALTER TABLE public.bank_api_dummy_response ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT ON public.bank_api_dummy_response TO authenticated;
CREATE POLICY bank_api_dummy_response_select ON public.bank_api_dummy_response FOR SELECT TO authenticated
  USING (office_id = (SELECT app.current_office_id()) AND (SELECT app.current_role()) = 'admin'
         AND EXISTS (SELECT 1 FROM public.office o WHERE o.id = bank_api_dummy_response.office_id AND o.is_test_practice));
CREATE POLICY bank_api_dummy_response_insert ON public.bank_api_dummy_response FOR INSERT TO authenticated
  WITH CHECK (office_id = (SELECT app.current_office_id()) AND (SELECT app.current_role()) = 'admin'
              AND EXISTS (SELECT 1 FROM public.office o WHERE o.id = bank_api_dummy_response.office_id AND o.is_test_practice));

-- Devices: read within the practice; each account writes only its own row; admins remove devices.
ALTER TABLE public.office_device ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.office_device TO authenticated;
CREATE POLICY office_device_select ON public.office_device FOR SELECT TO authenticated
  USING (office_id = (SELECT app.current_office_id()));
CREATE POLICY office_device_insert ON public.office_device FOR INSERT TO authenticated
  WITH CHECK (office_id = (SELECT app.current_office_id()) AND user_uuid = auth.uid());
CREATE POLICY office_device_update ON public.office_device FOR UPDATE TO authenticated
  USING (office_id = (SELECT app.current_office_id()))
  WITH CHECK (office_id = (SELECT app.current_office_id()) AND user_uuid = auth.uid());
CREATE POLICY office_device_delete ON public.office_device FOR DELETE TO authenticated
  USING (office_id = (SELECT app.current_office_id()) AND (SELECT app.current_role()) = 'admin');

-- Insert-only logs: no reads by practice users.
ALTER TABLE public.feedback ENABLE ROW LEVEL SECURITY;
GRANT INSERT ON public.feedback TO authenticated;
CREATE POLICY feedback_insert ON public.feedback FOR INSERT TO authenticated
  WITH CHECK (office_id IS NULL OR office_id = (SELECT app.current_office_id()));

ALTER TABLE public.tracking_event ENABLE ROW LEVEL SECURITY;
GRANT INSERT ON public.tracking_event TO authenticated;
CREATE POLICY tracking_event_insert ON public.tracking_event FOR INSERT TO authenticated
  WITH CHECK (office_id IS NULL OR office_id = (SELECT app.current_office_id()));

ALTER TABLE public.ai_field_input ENABLE ROW LEVEL SECURITY;
GRANT INSERT ON public.ai_field_input TO authenticated;
CREATE POLICY ai_field_input_insert ON public.ai_field_input FOR INSERT TO authenticated
  WITH CHECK (office_id = (SELECT app.current_office_id()));

-- Shared, read-only catalogues; the version table also before sign-in.
ALTER TABLE public.app_version ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.app_version TO anon, authenticated;
CREATE POLICY app_version_select ON public.app_version FOR SELECT TO anon, authenticated USING (true);

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['default_heilpraktiker_service', 'default_treatment', 'plz_geocache'] LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('GRANT SELECT ON public.%I TO authenticated', t);
    EXECUTE format('CREATE POLICY catalogue_select ON public.%I FOR SELECT TO authenticated USING (true)', t);
  END LOOP;
END
$$;

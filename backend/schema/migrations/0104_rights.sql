-- In-practice rights and backend-owned columns. Every request of the app runs as the same database role,
-- so the rules compare the old and new row per column group and ask app.has_right for the account's role.
-- Only real changes count: whole-row writes that send privileged columns back unchanged pass. The rules
-- apply to request roles only; the backend's own functions (service role, SECURITY DEFINER procedures)
-- are not limited by them.

-- The columns a write really changes (updated_at is the trigger's own).
CREATE OR REPLACE FUNCTION app.row_changes(old_row anyelement, new_row anyelement) RETURNS text[]
LANGUAGE sql STABLE AS $$
  SELECT array_remove(app.changed_columns(to_jsonb(old_row), to_jsonb(new_row)), 'updated_at')
$$;

CREATE OR REPLACE FUNCTION app.array_except(a text[], b text[]) RETURNS text[]
LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(array_agg(x), '{}') FROM unnest(a) AS x WHERE NOT x = ANY (b)
$$;

-- office: backend-owned columns keep their values; privileged groups need their right.
CREATE OR REPLACE FUNCTION app.tg_office_rights() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  ch text[];
BEGIN
  IF NOT app.is_client() THEN
    RETURN NEW;
  END IF;
  NEW.data_reset_at := OLD.data_reset_at;
  NEW.import_running_since := OLD.import_running_since;
  NEW.bank_connection_status := OLD.bank_connection_status;
  NEW.bank_connection_started_at := OLD.bank_connection_started_at;
  NEW.email_domain := OLD.email_domain;
  NEW.email_domain_status := OLD.email_domain_status;
  NEW.letter_service_enabled := OLD.letter_service_enabled;
  NEW.letter_service_mode := OLD.letter_service_mode;
  NEW.letter_service_types := OLD.letter_service_types;
  NEW.letter_service_dunning_registered := OLD.letter_service_dunning_registered;
  NEW.is_test_practice := OLD.is_test_practice;

  ch := app.row_changes(OLD, NEW);
  IF cardinality(ch) = 0 THEN
    RETURN NEW;
  END IF;
  IF ch && ARRAY['role_permissions', 'questionnaire_pin_hash', 'questionnaire_pin_salt',
                 'messaging_enabled', 'appointment_reminder_enabled', 'birthday_greeting_enabled',
                 'wrong_amount_notice_enabled', 'auto_send_payment_reminder_mails', 'auto_send_dunning_mails',
                 'auto_send_open_appointments_mails', 'auto_send_recall_mails', 'auto_send_birthday_mails',
                 'auto_send_review_request_mails', 'open_appointments_reminder_enabled',
                 'review_request_enabled', 'recall_enabled', 'review_request_after_days', 'recall_after_days'] THEN
    PERFORM app.require_admin();
  END IF;
  IF ch && ARRAY['email_footer_html'] THEN
    PERFORM app.require_right('messages_tab');
  END IF;
  -- Everything else is practice master data or a practice setting.
  IF cardinality(app.array_except(ch, ARRAY['email_footer_html', 'role_permissions', 'questionnaire_pin_hash',
                 'questionnaire_pin_salt', 'messaging_enabled', 'appointment_reminder_enabled',
                 'birthday_greeting_enabled', 'wrong_amount_notice_enabled', 'auto_send_payment_reminder_mails',
                 'auto_send_dunning_mails', 'auto_send_open_appointments_mails', 'auto_send_recall_mails',
                 'auto_send_birthday_mails', 'auto_send_review_request_mails', 'open_appointments_reminder_enabled',
                 'review_request_enabled', 'recall_enabled', 'review_request_after_days', 'recall_after_days'])) > 0 THEN
    PERFORM app.require_right('office_settings');
  END IF;
  RETURN NEW;
END
$$;

-- user_profile: roles by admins only (never leaving the practice without an admin); unlock PINs by admins
-- or the profile's own account; the account link and the practice never change through the app.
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
  IF ch && ARRAY['unlock_pin_hash', 'unlock_pin_salt', 'unlock_pin_updated_at'] AND OLD.uuid IS DISTINCT FROM auth.uid() THEN
    PERFORM app.require_admin();
  END IF;
  RETURN NEW;
END
$$;

CREATE OR REPLACE FUNCTION app.tg_therapist_rights() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  ch text[];
BEGIN
  IF NOT app.is_client() THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    PERFORM app.require_right('create_therapists');
    IF NEW.unlock_pin_hash IS NOT NULL OR NEW.unlock_pin_salt IS NOT NULL OR NEW.calendar_feed_token IS NOT NULL
       OR NEW.vacation_days IS NOT NULL THEN
      PERFORM app.require_admin();
    END IF;
    RETURN NEW;
  END IF;
  ch := app.row_changes(OLD, NEW);
  IF ch && ARRAY['first_name', 'last_name', 'color', 'phone_number', 'email', 'roles', 'service_block_ids',
                 'scheduling_mode', 'gender', 'rotation_weeks', 'rotation_anchor_date', 'active'] THEN
    PERFORM app.require_right('manage_therapists');
  END IF;
  IF ch && ARRAY['image_url'] THEN
    PERFORM app.require_right('edit_therapist_image');
  END IF;
  IF ch && ARRAY['vacation_days', 'calendar_feed_token', 'unlock_pin_hash', 'unlock_pin_salt', 'unlock_pin_updated_at']
     OR (NEW.deleted AND NOT OLD.deleted) THEN
    PERFORM app.require_admin();
  END IF;
  RETURN NEW;
END
$$;

-- Without manage_absences, absences are only requested: inserted as requests and changed only while
-- they stay requests (a withdrawal soft-deletes the request).
CREATE OR REPLACE FUNCTION app.tg_therapist_absence_rights() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT app.is_client() OR app.has_right('manage_absences') THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    IF NEW.status IS DISTINCT FROM 'requested' THEN
      RAISE EXCEPTION 'manage_absences required' USING ERRCODE = '42501';
    END IF;
  ELSIF cardinality(app.row_changes(OLD, NEW)) > 0
        AND (OLD.status IS DISTINCT FROM 'requested' OR NEW.status IS DISTINCT FROM 'requested') THEN
    RAISE EXCEPTION 'manage_absences required' USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END
$$;

-- Writes of a whole table need one right (argument 1). A second argument names an alternative right.
CREATE OR REPLACE FUNCTION app.tg_table_right() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT app.is_client() THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP = 'UPDATE' AND cardinality(app.row_changes(OLD, NEW)) = 0 THEN
    RETURN NEW;
  END IF;
  IF NOT (app.has_right(TG_ARGV[0]) OR (TG_NARGS > 1 AND app.has_right(TG_ARGV[1]))) THEN
    RAISE EXCEPTION '% required', TG_ARGV[0] USING ERRCODE = '42501';
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

-- Soft deletion of patients and prescriptions needs delete_records.
CREATE OR REPLACE FUNCTION app.tg_delete_records_right() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF app.is_client() AND NEW.deleted AND NOT OLD.deleted THEN
    PERFORM app.require_right('delete_records');
  END IF;
  RETURN NEW;
END
$$;

-- The patient-link confirmation of a prescription is set by the backend only.
CREATE OR REPLACE FUNCTION app.tg_prescription_owned() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF app.is_client() THEN
    IF TG_OP = 'INSERT' THEN
      NEW.confirm_no_appointments_token := NULL;
      NEW.no_more_appointments_confirmed_at := NULL;
    ELSE
      NEW.confirm_no_appointments_token := OLD.confirm_no_appointments_token;
      NEW.no_more_appointments_confirmed_at := OLD.no_more_appointments_confirmed_at;
    END IF;
  END IF;
  RETURN NEW;
END
$$;

-- Creating appointments, or changing their time, therapist or status (deletion included), needs
-- change_appointment_times.
CREATE OR REPLACE FUNCTION app.tg_appointment_rights() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT app.is_client() THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT'
     OR app.row_changes(OLD, NEW) && ARRAY['start', 'end', 'therapist_id', 'status']
     OR (NEW.deleted AND NOT OLD.deleted) THEN
    PERFORM app.require_right('change_appointment_times');
  END IF;
  RETURN NEW;
END
$$;

-- Devices: the remote sign-out request is set through the server function only; the session of the
-- writing token is recorded so that a remote sign-out can end it.
CREATE OR REPLACE FUNCTION app.tg_office_device_owned() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF app.is_client() THEN
    IF TG_OP = 'INSERT' THEN
      NEW.sign_out_requested_at := NULL;
    ELSE
      NEW.sign_out_requested_at := OLD.sign_out_requested_at;
    END IF;
    NEW.session_id := nullif(auth.jwt() ->> 'session_id', '')::uuid;
  END IF;
  RETURN NEW;
END
$$;

-- Logs record the account from the token, not from the body.
CREATE OR REPLACE FUNCTION app.tg_log_caller() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF app.is_client() THEN
    NEW.user_id := auth.uid();
    IF TG_TABLE_NAME = 'tracking_event' THEN
      NEW.office_id := app.current_office_id();
    END IF;
  END IF;
  RETURN NEW;
END
$$;

-- A manual assignment of a receipt to an invoice sets its matching status.
CREATE OR REPLACE FUNCTION app.tg_bank_transaction_matching() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_total bigint;
BEGIN
  IF NEW.matched_invoice_id IS NOT NULL AND NEW.matching_status = 'unmatched'
     AND (TG_OP = 'INSERT' OR OLD.matched_invoice_id IS DISTINCT FROM NEW.matched_invoice_id) THEN
    SELECT i.total_cents INTO v_total FROM public.invoice i
    WHERE i.office_id = NEW.office_id AND i.id = NEW.matched_invoice_id;
    NEW.matching_status := CASE WHEN v_total IS NOT NULL AND round(NEW.amount * 100) <> v_total
                                THEN 'amount_mismatch' ELSE 'matched' END;
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER t20_office_rights BEFORE UPDATE ON public.office
  FOR EACH ROW EXECUTE FUNCTION app.tg_office_rights();
CREATE TRIGGER t30_user_profile_rights BEFORE UPDATE ON public.user_profile
  FOR EACH ROW EXECUTE FUNCTION app.tg_user_profile_rights();
CREATE TRIGGER t30_therapist_rights BEFORE INSERT OR UPDATE ON public.therapist
  FOR EACH ROW EXECUTE FUNCTION app.tg_therapist_rights();
CREATE TRIGGER t30_therapist_absence_rights BEFORE INSERT OR UPDATE ON public.therapist_absence
  FOR EACH ROW EXECUTE FUNCTION app.tg_therapist_absence_rights();
CREATE TRIGGER t30_patient_rights BEFORE UPDATE ON public.patient
  FOR EACH ROW EXECUTE FUNCTION app.tg_delete_records_right();
CREATE TRIGGER t30_prescription_rights BEFORE UPDATE ON public.prescription
  FOR EACH ROW EXECUTE FUNCTION app.tg_delete_records_right();
CREATE TRIGGER t20_prescription_owned BEFORE INSERT OR UPDATE ON public.prescription
  FOR EACH ROW EXECUTE FUNCTION app.tg_prescription_owned();
CREATE TRIGGER t30_appointment_rights BEFORE INSERT OR UPDATE ON public.appointment
  FOR EACH ROW EXECUTE FUNCTION app.tg_appointment_rights();
CREATE TRIGGER t20_office_device_owned BEFORE INSERT OR UPDATE ON public.office_device
  FOR EACH ROW EXECUTE FUNCTION app.tg_office_device_owned();
CREATE TRIGGER t20_feedback_caller BEFORE INSERT ON public.feedback
  FOR EACH ROW EXECUTE FUNCTION app.tg_log_caller();
CREATE TRIGGER t20_tracking_event_caller BEFORE INSERT ON public.tracking_event
  FOR EACH ROW EXECUTE FUNCTION app.tg_log_caller();
CREATE TRIGGER t40_bank_transaction_matching BEFORE INSERT OR UPDATE ON public.bank_transaction
  FOR EACH ROW EXECUTE FUNCTION app.tg_bank_transaction_matching();

DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT * FROM (VALUES
      ('therapist_meetings', 'office_settings', 'manage_therapists'),
      ('therapist_working_hours', 'manage_therapists', NULL),
      ('therapist_shifts', 'manage_therapists', NULL),
      ('therapist_treatment', 'manage_therapists', NULL),
      ('treatment', 'office_settings', NULL),
      ('heilpraktiker_service_block', 'office_settings', NULL),
      ('heilpraktiker_service_block_item', 'office_settings', NULL),
      ('office_document', 'office_settings', NULL),
      ('anamnesis_form', 'office_settings', NULL),
      ('room', 'office_settings', NULL),
      ('accident_insurer', 'office_settings', NULL),
      ('gkv_tariff', 'office_settings', NULL),
      ('health_insurer', 'office_settings', NULL),
      ('email_templates', 'messages_tab', NULL),
      ('invoice', 'backoffice_tabs', NULL),
      ('invoice_item', 'backoffice_tabs', NULL),
      ('bank_transaction', 'backoffice_tabs', NULL),
      ('gkv_billing_run', 'backoffice_tabs', NULL)) AS v(tab, right1, right2)
  LOOP
    EXECUTE format('CREATE TRIGGER t30_table_right BEFORE INSERT OR UPDATE OR DELETE ON public.%I
                      FOR EACH ROW EXECUTE FUNCTION app.tg_table_right(%L%s)',
                   r.tab, r.right1, CASE WHEN r.right2 IS NULL THEN '' ELSE format(', %L', r.right2) END);
  END LOOP;
END
$$;

-- Rules read only the caller's practice, and refusals of a request answer with a 4xx status.
--
-- Row-level security checks a written row only after the BEFORE triggers ran, so a rule that reads
-- other rows would answer for a row the caller may not write at all. Two steps keep every rule inside
-- the caller's practice:
-- * t05_practice_row, the first trigger of every practice table, refuses a request's row outside the
--   caller's practice exactly as row-level security refuses it (42501, the policy's message), before
--   any other rule runs;
-- * the rules that read other rows run as the caller, so row-level security limits what they read.
-- Refusals raised by the rules go out as PostgREST's custom errors (SQLSTATE 'PGRST'): the body keeps
-- the rule's code, message and hint, the status says that the request was refused.

-- Raises a refusal that the REST layer answers with `p_status` and the body {code, message, details, hint}.
CREATE OR REPLACE FUNCTION app.refuse(p_status integer, p_code text, p_message text, p_hint text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  RAISE SQLSTATE 'PGRST' USING
    MESSAGE = json_build_object('code', p_code, 'message', p_message, 'details', NULL, 'hint', p_hint)::text,
    DETAIL = json_build_object('status', p_status, 'headers', json_build_object())::text;
END
$$;

-- A request's row must belong to the caller's practice. Refused as row-level security refuses it.
CREATE OR REPLACE FUNCTION app.tg_practice_row() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF app.is_client() AND NEW.office_id IS DISTINCT FROM app.current_office_id() THEN
    RAISE EXCEPTION 'new row violates row-level security policy for table "%"', TG_TABLE_NAME USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END
$$;

-- The tables whose insert and update policies hold a row to the caller's practice (the rows of
-- office_device also to the writing account, which row-level security checks after the rules).
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY[
      'office_document', 'room', 'therapist', 'therapist_absence', 'therapist_meetings', 'treatment',
      'heilpraktiker_service_block', 'patient', 'pain_areas', 'patient_images', 'patient_referral',
      'patient_signature', 'anamnesis_form', 'prescription', 'appointment', 'waitlist_entries',
      'calendar_day_note', 'invoice', 'bank_transaction', 'gkv_billing_run', 'gkv_tariff', 'health_insurer',
      'accident_insurer', 'email_templates',
      'therapist_treatment', 'prescription_treatment', 'appointment_treatment', 'therapist_working_hours',
      'therapist_shifts', 'invoice_item', 'heilpraktiker_service_block_item', 'appointment_heilpraktiker_item',
      'sent_email', 'patient_review_feedback', 'office_device', 'ai_field_input'] LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS t05_practice_row ON public.%I', t);
    EXECUTE format('CREATE TRIGGER t05_practice_row BEFORE INSERT OR UPDATE ON public.%I
                      FOR EACH ROW EXECUTE FUNCTION app.tg_practice_row()', t);
  END LOOP;
END
$$;

-- The overlap of appointments, the claims of billing runs and the billed state of a prescription read
-- as the caller: a request sees only its own practice's appointments, runs and invoices.
ALTER FUNCTION app.tg_appointment_overlap() SECURITY INVOKER;
ALTER FUNCTION app.tg_gkv_billing_run_claims() SECURITY INVOKER;
ALTER FUNCTION app.prescription_is_billed(bigint, bigint) SECURITY INVOKER;

-- Numbering as before; an invoice of another practice answers as a missing one (404, P0002).
CREATE OR REPLACE FUNCTION public.assign_public_invoice_number(p_invoice_id bigint) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_invoice public.invoice;
  v_counter bigint;
  v_prefix text;
  v_number text;
BEGIN
  SELECT * INTO v_invoice FROM public.invoice i
  WHERE i.id = p_invoice_id AND (app.is_service_request() OR i.office_id = app.current_office_id())
  FOR UPDATE;
  IF v_invoice.id IS NULL THEN
    PERFORM app.refuse(404, 'P0002', format('invoice %s not found', p_invoice_id));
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

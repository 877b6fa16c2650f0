-- Deleting a prescription in one transaction, and the lock of a billed prescription: once one of its
-- invoices counts as billed, requests may no longer change what the prescription form edits nor delete it.

-- Billed: an invoice of the prescription that is not deleted, no storno invoice, and issued or paid.
CREATE OR REPLACE FUNCTION app.prescription_is_billed(p_office bigint, p_prescription bigint) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT EXISTS (SELECT 1 FROM public.invoice i
                 WHERE i.office_id = p_office AND i.prescription_id = p_prescription AND NOT i.deleted
                   AND lower(trim(i.type)) <> 'storno' AND lower(trim(i.status)) IN ('issued', 'paid'))
$$;

-- The columns of the prescription form, and the soft delete. Billing closure, the co-payment collection,
-- the treatment abort, the follow-up flag, the dismissed patient differences and the backend's own
-- columns stay writable.
CREATE OR REPLACE FUNCTION app.tg_prescription_billed_lock() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  ch text[];
BEGIN
  IF NOT app.is_client() THEN
    RETURN NEW;
  END IF;
  ch := app.row_changes(OLD, NEW);
  IF NOT ch && ARRAY['deleted', 'patient_id', 'date', 'number_of_appointments', 'insured_type', 'insurance_company',
                     'first_name', 'last_name', 'birth_date', 'patient_street', 'patient_house_number',
                     'patient_zip_code', 'patient_city', 'diagnosis', 'doctor', 'additional_doctor', 'office_name',
                     'office_street', 'office_house_number', 'office_zip_code', 'office_city', 'office_phone',
                     'office_fax', 'scan_image_path', 'scan_image_url', 'prescription_category', 'doctor_bsnr',
                     'doctor_lanr', 'indication_key', 'icd10_code', 'approval_mark', 'co_payment_status',
                     'form_type', 'therapy_type', 'accident_date', 'case_number', 'accident_insurer_id', 'urgent',
                     'interruption_mark', 'frequency_per_week_min', 'frequency_per_week_max'] THEN
    RETURN NEW;
  END IF;
  IF app.prescription_is_billed(OLD.office_id, OLD.id) THEN
    RAISE EXCEPTION 'prescription % is billed', OLD.id USING ERRCODE = '55000', HINT = 'prescription_billed';
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER t35_prescription_billed_lock BEFORE UPDATE ON public.prescription
  FOR EACH ROW EXECUTE FUNCTION app.tg_prescription_billed_lock();

-- Takes every appointment off the prescription and marks it deleted, both or neither. Needs
-- delete_records (42501); refuses a billed prescription (55000, hint "prescription_billed") and one that
-- is missing, of another practice or already deleted (P0002). Returns the stored prescription row.
CREATE OR REPLACE FUNCTION public.delete_prescription(p_prescription_id bigint) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_office bigint := app.current_office_id();
  v_row public.prescription;
BEGIN
  IF v_office IS NULL OR NOT app.has_right('delete_records') THEN
    RAISE EXCEPTION 'delete_records required' USING ERRCODE = '42501';
  END IF;
  SELECT * INTO v_row FROM public.prescription r
  WHERE r.id = p_prescription_id AND r.office_id = v_office AND NOT r.deleted FOR UPDATE;
  IF v_row.id IS NULL THEN
    RAISE EXCEPTION 'prescription % not found', p_prescription_id USING ERRCODE = 'P0002';
  END IF;
  IF app.prescription_is_billed(v_office, v_row.id) THEN
    RAISE EXCEPTION 'prescription % is billed', v_row.id USING ERRCODE = '55000', HINT = 'prescription_billed';
  END IF;
  UPDATE public.appointment SET prescription_id = NULL WHERE office_id = v_office AND prescription_id = v_row.id;
  UPDATE public.prescription SET deleted = true WHERE office_id = v_office AND id = v_row.id RETURNING * INTO v_row;
  RETURN to_json(v_row);
END
$$;

REVOKE ALL ON FUNCTION public.delete_prescription(bigint) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.delete_prescription(bigint) TO authenticated;

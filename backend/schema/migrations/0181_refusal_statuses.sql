-- The rules' refusals of a request answer with a 4xx status and keep their code, message and hint: a
-- billed prescription, an invoice that left draft and an invoice that cannot be cancelled are conflicts
-- (409, 55000); a missing prescription or invoice, or one of another practice, is not found (404, P0002).
-- The functions are as before otherwise.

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
    PERFORM app.refuse(409, '55000', format('prescription %s is billed', OLD.id), 'prescription_billed');
  END IF;
  RETURN NEW;
END
$$;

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
    PERFORM app.refuse(404, 'P0002', format('prescription %s not found', p_prescription_id));
  END IF;
  IF app.prescription_is_billed(v_office, v_row.id) THEN
    PERFORM app.refuse(409, '55000', format('prescription %s is billed', v_row.id), 'prescription_billed');
  END IF;
  UPDATE public.appointment SET prescription_id = NULL WHERE office_id = v_office AND prescription_id = v_row.id;
  UPDATE public.prescription SET deleted = true WHERE office_id = v_office AND id = v_row.id RETURNING * INTO v_row;
  RETURN to_json(v_row);
END
$$;

CREATE OR REPLACE FUNCTION app.tg_appointment_billed_lock() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT app.is_client() OR NEW.prescription_id IS NOT DISTINCT FROM OLD.prescription_id THEN
    RETURN NEW;
  END IF;
  IF OLD.prescription_id IS NOT NULL AND app.prescription_is_billed(OLD.office_id, OLD.prescription_id) THEN
    PERFORM app.refuse(409, '55000', format('prescription %s is billed', OLD.prescription_id), 'prescription_billed');
  END IF;
  IF NEW.prescription_id IS NOT NULL AND app.prescription_is_billed(NEW.office_id, NEW.prescription_id) THEN
    PERFORM app.refuse(409, '55000', format('prescription %s is billed', NEW.prescription_id), 'prescription_billed');
  END IF;
  RETURN NEW;
END
$$;

CREATE OR REPLACE FUNCTION app.tg_invoice_draft_only() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT app.is_client() OR OLD.status = 'draft' THEN
    RETURN NEW;
  END IF;
  IF NEW.total_cents IS DISTINCT FROM OLD.total_cents OR NEW.service_dates IS DISTINCT FROM OLD.service_dates
     OR NEW.payer_type IS DISTINCT FROM OLD.payer_type OR NEW.type IS DISTINCT FROM OLD.type
     OR NEW.patient_id IS DISTINCT FROM OLD.patient_id OR NEW.prescription_id IS DISTINCT FROM OLD.prescription_id THEN
    PERFORM app.refuse(409, '55000', format('invoice %s is no draft', OLD.id), 'invoice_not_draft');
  END IF;
  RETURN NEW;
END
$$;

CREATE OR REPLACE FUNCTION app.tg_invoice_item_draft_only() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_invoice bigint;
BEGIN
  IF NOT app.is_client() THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  FOREACH v_invoice IN ARRAY CASE TG_OP WHEN 'INSERT' THEN ARRAY[NEW.invoice_id]
                                        WHEN 'DELETE' THEN ARRAY[OLD.invoice_id]
                                        ELSE ARRAY[OLD.invoice_id, NEW.invoice_id] END LOOP
    IF EXISTS (SELECT 1 FROM public.invoice i WHERE i.id = v_invoice AND i.status IS DISTINCT FROM 'draft') THEN
      PERFORM app.refuse(409, '55000', format('invoice %s is no draft', v_invoice), 'invoice_not_draft');
    END IF;
  END LOOP;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

CREATE OR REPLACE FUNCTION public.cancel_invoice(p_invoice_id bigint, p_storno_id bigint, p_storno_notes text,
                                                 p_target_notes text, p_descriptions jsonb)
RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_office bigint := app.current_office_id();
  v_target public.invoice;
  v_storno public.invoice;
  v_line public.invoice_item;
  v_lines integer;
  v_named integer;
  v_stored text;
  v_items text[] := '{}';
BEGIN
  IF v_office IS NULL OR NOT app.has_right('backoffice_tabs') THEN
    RAISE EXCEPTION 'backoffice_tabs required' USING ERRCODE = '42501';
  END IF;
  IF p_descriptions IS NULL OR jsonb_typeof(p_descriptions) <> 'object' THEN
    RAISE EXCEPTION 'p_descriptions must be a JSON object' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO v_target FROM public.invoice i WHERE i.id = p_invoice_id AND i.office_id = v_office FOR UPDATE;
  IF v_target.id IS NULL THEN
    PERFORM app.refuse(404, 'P0002', format('invoice %s not found', p_invoice_id));
  END IF;
  IF EXISTS (SELECT 1 FROM app.invoice_storno s JOIN public.invoice i ON i.id = s.storno_invoice_id
             WHERE s.target_invoice_id = v_target.id AND NOT i.deleted)
     OR lower(trim(v_target.status)) = 'cancelled' THEN
    PERFORM app.refuse(409, '55000', format('invoice %s is already cancelled', p_invoice_id), 'already_cancelled');
  END IF;
  IF v_target.deleted OR lower(trim(v_target.type)) = 'storno' OR lower(trim(v_target.status)) NOT IN ('issued', 'paid') THEN
    PERFORM app.refuse(409, '55000', format('invoice %s cannot be cancelled', p_invoice_id));
  END IF;

  SELECT count(*) INTO v_lines FROM public.invoice_item t WHERE t.invoice_id = v_target.id AND NOT t.deleted;
  SELECT count(*) INTO v_named FROM jsonb_object_keys(p_descriptions) AS k
  WHERE EXISTS (SELECT 1 FROM public.invoice_item t
                WHERE t.invoice_id = v_target.id AND NOT t.deleted AND t.id::text = k);
  IF v_named <> v_lines OR (SELECT count(*) FROM jsonb_object_keys(p_descriptions)) <> v_lines THEN
    RAISE EXCEPTION 'the lines of invoice % changed', p_invoice_id USING ERRCODE = '22023', HINT = 'lines_changed';
  END IF;

  PERFORM 1 FROM app.invoice_id_reservation r
  WHERE r.id = p_storno_id AND r.office_id = v_office AND r.expires_at > now() FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'invoice id % is not reserved', p_storno_id USING ERRCODE = '22023';
  END IF;
  PERFORM set_config('app.reserved_invoice_id', p_storno_id::text, true);
  INSERT INTO public.invoice AS t (id, office_id, patient_id, prescription_id, created_at, payer_type, type, status,
                                   currency, total_cents, notes, issued_at, deleted)
  VALUES (p_storno_id, v_office, v_target.patient_id, v_target.prescription_id, now(), v_target.payer_type, 'storno', 'issued',
          v_target.currency, -v_target.total_cents, p_storno_notes, now(), false)
  RETURNING * INTO v_storno;
  PERFORM set_config('app.reserved_invoice_id', '', true);
  DELETE FROM app.invoice_id_reservation r WHERE r.id = p_storno_id;
  IF v_storno.id IS DISTINCT FROM p_storno_id THEN
    RAISE EXCEPTION 'the storno invoice did not keep its reserved id' USING ERRCODE = 'XX000';
  END IF;

  FOR v_line IN SELECT * FROM public.invoice_item t WHERE t.invoice_id = v_target.id AND NOT t.deleted ORDER BY t.id LOOP
    INSERT INTO public.invoice_item AS t (invoice_id, office_id, appointment_id, description, quantity,
                                          unit_price_cents, total_cents, created_at, deleted)
    VALUES (v_storno.id, v_office, v_line.appointment_id, p_descriptions ->> v_line.id::text, v_line.quantity,
            -v_line.unit_price_cents, -v_line.total_cents, now(), false)
    RETURNING to_json(t)::text INTO v_stored;
    v_items := v_items || v_stored;
  END LOOP;

  PERFORM public.assign_public_invoice_number(v_storno.id);
  SELECT * INTO v_storno FROM public.invoice i WHERE i.id = v_storno.id;

  UPDATE public.invoice SET status = 'cancelled', notes = p_target_notes WHERE id = v_target.id
  RETURNING * INTO v_target;
  INSERT INTO app.invoice_storno (storno_invoice_id, target_invoice_id, office_id) VALUES (v_storno.id, v_target.id, v_office);

  RETURN json_build_object('storno', to_json(v_storno), 'items', ('[' || array_to_string(v_items, ',') || ']')::json,
                           'target', to_json(v_target));
END
$$;

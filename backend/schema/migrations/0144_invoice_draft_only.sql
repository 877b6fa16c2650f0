-- Only drafts change through the app: once an invoice has left "draft" (issued, paid, cancelled), a
-- request may no longer change what was billed (lines, total, service dates, payer, type, patient,
-- prescription), so that the invoice stays as it was sent. Status, public number, export time and notes
-- stay writable; the backend's own functions and the SECURITY DEFINER procedures (numbering,
-- cancellation) are not requests and pass.
CREATE OR REPLACE FUNCTION app.tg_invoice_draft_only() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT app.is_client() OR OLD.status = 'draft' THEN
    RETURN NEW;
  END IF;
  IF NEW.total_cents IS DISTINCT FROM OLD.total_cents OR NEW.service_dates IS DISTINCT FROM OLD.service_dates
     OR NEW.payer_type IS DISTINCT FROM OLD.payer_type OR NEW.type IS DISTINCT FROM OLD.type
     OR NEW.patient_id IS DISTINCT FROM OLD.patient_id OR NEW.prescription_id IS DISTINCT FROM OLD.prescription_id THEN
    RAISE EXCEPTION 'invoice % is no draft', OLD.id USING ERRCODE = '55000', HINT = 'invoice_not_draft';
  END IF;
  RETURN NEW;
END
$$;

-- The lines of an invoice change only while it is a draft (replace_child_rows runs as the caller and
-- is held to this too).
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
      RAISE EXCEPTION 'invoice % is no draft', v_invoice USING ERRCODE = '55000', HINT = 'invoice_not_draft';
    END IF;
  END LOOP;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

DROP TRIGGER IF EXISTS t36_invoice_draft_only ON public.invoice;
CREATE TRIGGER t36_invoice_draft_only BEFORE UPDATE ON public.invoice
  FOR EACH ROW EXECUTE FUNCTION app.tg_invoice_draft_only();
DROP TRIGGER IF EXISTS t36_invoice_item_draft_only ON public.invoice_item;
CREATE TRIGGER t36_invoice_item_draft_only BEFORE INSERT OR UPDATE OR DELETE ON public.invoice_item
  FOR EACH ROW EXECUTE FUNCTION app.tg_invoice_item_draft_only();

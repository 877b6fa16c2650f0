-- A prescription belongs to at most one live billing run that is not rejected. Two devices compute the
-- billable list from their own caches, so the backend refuses a run (or a change that revives one) whose
-- prescriptions another live run already holds. Runs of one practice are checked one at a time.
CREATE OR REPLACE FUNCTION app.tg_gkv_billing_run_claims() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_taken text;
BEGIN
  IF NEW.deleted OR NEW.status = 'rejected' THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'UPDATE' AND NOT OLD.deleted AND OLD.status <> 'rejected'
     AND NEW.prescription_ids = OLD.prescription_ids AND NEW.office_id = OLD.office_id THEN
    RETURN NEW;
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('gkv_billing_run:' || NEW.office_id::text, 0));
  SELECT string_agg(DISTINCT trim(e.id), ', ') INTO v_taken
  FROM public.gkv_billing_run r, jsonb_array_elements_text(r.prescription_ids) AS e(id)
  WHERE r.office_id = NEW.office_id AND r.id IS DISTINCT FROM NEW.id AND NOT r.deleted AND r.status <> 'rejected'
    AND trim(e.id) IN (SELECT trim(n.id) FROM jsonb_array_elements_text(NEW.prescription_ids) AS n(id));
  IF v_taken IS NOT NULL THEN
    RAISE EXCEPTION 'prescriptions % already belong to a billing run', v_taken
      USING ERRCODE = '23505', HINT = 'prescriptions_in_run';
  END IF;
  RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS t45_gkv_billing_run_claims ON public.gkv_billing_run;
CREATE TRIGGER t45_gkv_billing_run_claims BEFORE INSERT OR UPDATE ON public.gkv_billing_run
  FOR EACH ROW EXECUTE FUNCTION app.tg_gkv_billing_run_claims();

-- The lock of a billed prescription covers its appointments: requests may neither take an appointment
-- off a billed prescription (to none or to another one) nor move one onto it. The appointment's other
-- columns stay writable.
CREATE OR REPLACE FUNCTION app.tg_appointment_billed_lock() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT app.is_client() OR NEW.prescription_id IS NOT DISTINCT FROM OLD.prescription_id THEN
    RETURN NEW;
  END IF;
  IF OLD.prescription_id IS NOT NULL AND app.prescription_is_billed(OLD.office_id, OLD.prescription_id) THEN
    RAISE EXCEPTION 'prescription % is billed', OLD.prescription_id USING ERRCODE = '55000', HINT = 'prescription_billed';
  END IF;
  IF NEW.prescription_id IS NOT NULL AND app.prescription_is_billed(NEW.office_id, NEW.prescription_id) THEN
    RAISE EXCEPTION 'prescription % is billed', NEW.prescription_id USING ERRCODE = '55000', HINT = 'prescription_billed';
  END IF;
  RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS t35_appointment_billed_lock ON public.appointment;
CREATE TRIGGER t35_appointment_billed_lock BEFORE UPDATE ON public.appointment
  FOR EACH ROW EXECUTE FUNCTION app.tg_appointment_billed_lock();

-- Appointments that block a slot (planned or requested, not deleted) may not overlap: not for the same
-- therapist (unless the therapist is a sport therapist, who books in parallel) and not for the same
-- patient with any therapist. Ranges are half-open, so touching ends do not overlap. Advisory locks per
-- therapist and per patient serialise concurrent bookings.
CREATE OR REPLACE FUNCTION app.tg_appointment_overlap() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_roles text;
BEGIN
  IF NEW.deleted OR NEW.status NOT IN ('planned', 'requested') THEN
    RETURN NEW;
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('appointment-therapist:' || NEW.office_id || ':' || NEW.therapist_id, 0));
  IF NEW.patient_id IS NOT NULL THEN
    PERFORM pg_advisory_xact_lock(hashtextextended('appointment-patient:' || NEW.office_id || ':' || NEW.patient_id, 0));
  END IF;

  SELECT t.roles INTO v_roles FROM public.therapist t WHERE t.office_id = NEW.office_id AND t.id = NEW.therapist_id;
  IF NOT coalesce('sport_therapist' = ANY (string_to_array(replace(v_roles, ' ', ''), ',')), false)
     AND EXISTS (SELECT 1 FROM public.appointment a
                 WHERE a.office_id = NEW.office_id AND a.therapist_id = NEW.therapist_id AND a.id <> NEW.id
                   AND NOT a.deleted AND a.status IN ('planned', 'requested')
                   AND a.start < NEW."end" AND NEW.start < a."end") THEN
    RAISE EXCEPTION 'Overlapping appointment for therapist' USING ERRCODE = '23P01';
  END IF;

  IF NEW.patient_id IS NOT NULL
     AND EXISTS (SELECT 1 FROM public.appointment a
                 WHERE a.office_id = NEW.office_id AND a.patient_id = NEW.patient_id AND a.id <> NEW.id
                   AND NOT a.deleted AND a.status IN ('planned', 'requested')
                   AND a.start < NEW."end" AND NEW.start < a."end") THEN
    RAISE EXCEPTION 'Overlapping appointment for patient' USING ERRCODE = '23P01';
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER t40_appointment_overlap BEFORE INSERT OR UPDATE ON public.appointment
  FOR EACH ROW EXECUTE FUNCTION app.tg_appointment_overlap();

-- A deleted room is taken off its appointments.
CREATE OR REPLACE FUNCTION app.tg_room_detach() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  IF NEW.deleted AND NOT OLD.deleted THEN
    UPDATE public.appointment SET room_id = NULL WHERE office_id = NEW.office_id AND room_id = NEW.id;
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER room_detach_appointments AFTER UPDATE OF deleted ON public.room
  FOR EACH ROW EXECUTE FUNCTION app.tg_room_detach();

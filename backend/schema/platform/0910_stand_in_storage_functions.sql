-- The stand-in's storage metadata and the bookkeeping of its server functions. The bytes of stored
-- objects live on disk under the gateway's storage folder.

CREATE TABLE stand_in.storage_object (
  id uuid NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  bucket text NOT NULL,
  path text NOT NULL,
  owner uuid,
  content_type text NOT NULL DEFAULT 'application/octet-stream',
  cache_control text,
  size bigint NOT NULL DEFAULT 0,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (bucket, path)
);

-- One row per server-function call.
CREATE TABLE stand_in.function_call_log (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  created_at timestamptz NOT NULL DEFAULT now(),
  name text NOT NULL,
  caller uuid,
  office_id bigint,
  request jsonb,
  status integer NOT NULL,
  response jsonb
);

-- Scripted answers: the oldest row whose name matches and whose matcher is contained in the request
-- body answers the next call; remaining_uses null means always.
CREATE TABLE stand_in.function_script (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  name text NOT NULL,
  matcher jsonb,
  status integer NOT NULL DEFAULT 200,
  body jsonb NOT NULL DEFAULT '{}',
  remaining_uses integer
);

CREATE TABLE stand_in.outbox_letter (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  created_at timestamptz NOT NULL DEFAULT now(),
  office_id bigint NOT NULL,
  letter_dispatch_id bigint,
  recipient text NOT NULL DEFAULT '',
  subject text NOT NULL DEFAULT '',
  attachment text,
  produced_by text NOT NULL DEFAULT ''
);

CREATE TABLE stand_in.form_token (
  token text PRIMARY KEY,
  office_id bigint NOT NULL,
  patient_id bigint NOT NULL,
  prescription_id bigint,
  purpose text NOT NULL,
  appointment_type text,
  created_at timestamptz NOT NULL DEFAULT now(),
  expires_at timestamptz NOT NULL
);

GRANT SELECT, INSERT, UPDATE, DELETE ON stand_in.storage_object, stand_in.function_call_log, stand_in.function_script,
  stand_in.outbox_letter, stand_in.form_token TO service_role;

-- The server functions end sessions (remote sign-out, removed users).
GRANT SELECT, UPDATE ON auth.users TO service_role;
GRANT SELECT, DELETE ON auth.sessions TO service_role;
GRANT SELECT, UPDATE ON auth.refresh_tokens TO service_role;
GRANT DELETE ON auth.users TO service_role;

-- Readable PIN copies, enciphered with a key only the gateway holds.
CREATE TABLE stand_in.unlock_pin_copy (
  kind text NOT NULL CHECK (kind IN ('user', 'therapist')),
  record_id bigint NOT NULL,
  office_id bigint NOT NULL,
  cipher bytea NOT NULL,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (kind, record_id)
);

CREATE TABLE stand_in.office_deletion_request (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  office_id bigint NOT NULL,
  requested_by uuid,
  created_at timestamptz NOT NULL DEFAULT now()
);

GRANT SELECT, INSERT, UPDATE, DELETE ON stand_in.unlock_pin_copy, stand_in.office_deletion_request TO service_role;

-- Appointment moves and cancellations waiting for send_appointment_change_emails.
CREATE TABLE stand_in.appointment_change_queue (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  created_at timestamptz NOT NULL DEFAULT now(),
  office_id bigint NOT NULL,
  appointment_id bigint NOT NULL,
  patient_id bigint NOT NULL,
  kind text NOT NULL CHECK (kind IN ('rescheduled', 'cancelled'))
);
GRANT SELECT, INSERT, DELETE ON stand_in.appointment_change_queue TO service_role;

CREATE OR REPLACE FUNCTION stand_in.tg_queue_appointment_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_cancelled boolean;
BEGIN
  IF NEW.patient_id IS NULL OR OLD.deleted OR OLD.status LIKE 'canceled%' THEN
    RETURN NULL;
  END IF;
  v_cancelled := NEW.deleted OR NEW.status LIKE 'canceled%';
  IF v_cancelled THEN
    INSERT INTO stand_in.appointment_change_queue (office_id, appointment_id, patient_id, kind)
    VALUES (NEW.office_id, NEW.id, NEW.patient_id, 'cancelled');
  ELSIF NEW.start IS DISTINCT FROM OLD.start OR NEW."end" IS DISTINCT FROM OLD."end"
        OR NEW.therapist_id IS DISTINCT FROM OLD.therapist_id THEN
    INSERT INTO stand_in.appointment_change_queue (office_id, appointment_id, patient_id, kind)
    VALUES (NEW.office_id, NEW.id, NEW.patient_id, 'rescheduled');
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER appointment_change_queue AFTER UPDATE ON public.appointment
  FOR EACH ROW EXECUTE FUNCTION stand_in.tg_queue_appointment_change();

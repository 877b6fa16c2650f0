-- Fresh ids that do not trust the session's sequence state, and invoice ids reserved for a storno invoice
-- as rows that only their own practice's cancel_invoice consumes.
--
-- A pooled database session serves many callers one after another, so the value its sequence gave last
-- (currval) may have been drawn for another caller, for example an id reserve_storno_invoice_id handed to
-- another practice. On insert an id is kept only
-- * when this very statement drew it from the column default (a statement trigger notes where the
--   sequence stood when the statement began, so a value drawn before is not taken for one of its own);
-- * when a row with that id exists: the insert then meets it, as a duplicate key or as the update path of
--   an upsert, which that row's rules decide; no row is ever created under an id the client chose;
-- * for the storno invoice that cancel_invoice inserts under the live reservation of its practice.
-- Any other id is replaced by a fresh one from the sequence. A table given the fresh-id row trigger needs
-- the statement trigger too.

-- Where the table's sequence stood for this session when the statement began ('' when it has given
-- nothing yet), per table in a transaction-local setting.
CREATE OR REPLACE FUNCTION app.tg_fresh_id_statement() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_last bigint;
BEGIN
  BEGIN
    v_last := currval(pg_get_serial_sequence(format('%I.%I', TG_TABLE_SCHEMA, TG_TABLE_NAME), 'id'));
  EXCEPTION WHEN object_not_in_prerequisite_state THEN
    v_last := NULL;
  END;
  PERFORM set_config('app.fresh_id_' || TG_RELID, coalesce(v_last::text, ''), true);
  RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION app.tg_fresh_id() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_seq text := pg_get_serial_sequence(format('%I.%I', TG_TABLE_SCHEMA, TG_TABLE_NAME), 'id');
  v_mark text := 'app.fresh_id_' || TG_RELID;
  v_last bigint;
  v_found integer;
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF NEW.id IS DISTINCT FROM OLD.id THEN
      RAISE EXCEPTION 'column "id" of relation "%" cannot be changed', TG_TABLE_NAME USING ERRCODE = '428C9';
    END IF;
    RETURN NEW;
  END IF;
  BEGIN
    v_last := currval(v_seq);
  EXCEPTION WHEN object_not_in_prerequisite_state THEN
    v_last := NULL;
  END;
  -- Drawn by this statement: the sequence moved since the statement began, or since the last row this
  -- trigger passed or numbered. Each drawn value passes once.
  IF NEW.id IS NOT NULL AND NEW.id = v_last
     AND v_last::text IS DISTINCT FROM nullif(current_setting(v_mark, true), '') THEN
    PERFORM set_config(v_mark, v_last::text, true);
    RETURN NEW;
  END IF;
  IF NEW.id IS NOT NULL THEN
    IF TG_TABLE_SCHEMA = 'public' AND TG_TABLE_NAME = 'invoice'
       AND NEW.id::text = coalesce(current_setting('app.reserved_invoice_id', true), '')
       AND EXISTS (SELECT 1 FROM app.invoice_id_reservation r
                   WHERE r.id = NEW.id AND r.office_id = NEW.office_id AND r.office_id = app.current_office_id()
                     AND r.expires_at > now()) THEN
      RETURN NEW;
    END IF;
    EXECUTE format('SELECT 1 FROM %I.%I WHERE id = $1', TG_TABLE_SCHEMA, TG_TABLE_NAME) INTO v_found USING NEW.id;
    IF v_found IS NOT NULL THEN
      RETURN NEW;
    END IF;
  END IF;
  NEW.id := nextval(v_seq);
  PERFORM set_config(v_mark, NEW.id::text, true);
  RETURN NEW;
END
$$;

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN
    SELECT c.relname FROM pg_trigger g JOIN pg_class c ON c.oid = g.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE n.nspname = 'public' AND g.tgname = 't10_fresh_id'
  LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS t10_fresh_id_statement ON public.%I', t.relname);
    EXECUTE format('CREATE TRIGGER t10_fresh_id_statement BEFORE INSERT ON public.%I
                      FOR EACH STATEMENT EXECUTE FUNCTION app.tg_fresh_id_statement()', t.relname);
  END LOOP;
END
$$;

-- A reservation lives an hour; expired ones are removed by the next reservation. Their ids stay unused
-- (gaps in the sequence) and are never handed out again.
ALTER TABLE app.invoice_id_reservation ADD COLUMN IF NOT EXISTS expires_at timestamptz;
UPDATE app.invoice_id_reservation SET expires_at = created_at + interval '1 day' WHERE expires_at IS NULL;
ALTER TABLE app.invoice_id_reservation
  ALTER COLUMN expires_at SET DEFAULT now() + interval '1 hour',
  ALTER COLUMN expires_at SET NOT NULL;
CREATE INDEX IF NOT EXISTS invoice_id_reservation_expiry_idx ON app.invoice_id_reservation (expires_at);

CREATE OR REPLACE FUNCTION public.reserve_storno_invoice_id() RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_office bigint := app.current_office_id();
  v_id bigint;
BEGIN
  IF v_office IS NULL OR NOT app.has_right('backoffice_tabs') THEN
    RAISE EXCEPTION 'backoffice_tabs required' USING ERRCODE = '42501';
  END IF;
  DELETE FROM app.invoice_id_reservation r WHERE r.expires_at <= now();
  v_id := nextval(pg_get_serial_sequence('public.invoice', 'id'));
  INSERT INTO app.invoice_id_reservation (id, office_id) VALUES (v_id, v_office);
  RETURN v_id;
END
$$;

-- As before; the storno invoice takes the id only while its reservation is live and of the caller's
-- practice, and the reservation is gone with the storno invoice.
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
    RAISE EXCEPTION 'invoice % not found', p_invoice_id USING ERRCODE = 'P0002';
  END IF;
  IF EXISTS (SELECT 1 FROM app.invoice_storno s JOIN public.invoice i ON i.id = s.storno_invoice_id
             WHERE s.target_invoice_id = v_target.id AND NOT i.deleted)
     OR lower(trim(v_target.status)) = 'cancelled' THEN
    RAISE EXCEPTION 'invoice % is already cancelled', p_invoice_id USING ERRCODE = '55000', HINT = 'already_cancelled';
  END IF;
  IF v_target.deleted OR lower(trim(v_target.type)) = 'storno' OR lower(trim(v_target.status)) NOT IN ('issued', 'paid') THEN
    RAISE EXCEPTION 'invoice % cannot be cancelled', p_invoice_id USING ERRCODE = '55000';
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

-- Cancelling an issued invoice by a storno invoice, in one transaction: the storno invoice with its
-- negated lines and its public number, the target marked cancelled, and the link between the two. The
-- texts the client enciphers (the two notes and the line descriptions) come from the client; everything
-- else is taken from the target and its stored lines.

-- Which storno invoice cancels which invoice. Read and written only by cancel_invoice.
CREATE TABLE IF NOT EXISTS app.invoice_storno (
  storno_invoice_id bigint PRIMARY KEY REFERENCES public.invoice (id) ON DELETE CASCADE,
  target_invoice_id bigint NOT NULL REFERENCES public.invoice (id) ON DELETE CASCADE,
  office_id bigint NOT NULL REFERENCES public.office (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS invoice_storno_target_idx ON app.invoice_storno (target_invoice_id);
REVOKE ALL ON app.invoice_storno FROM PUBLIC, anon, authenticated;

-- Invoice ids handed out for a storno invoice that is not created yet; each is used once, by its practice.
CREATE TABLE IF NOT EXISTS app.invoice_id_reservation (
  id bigint PRIMARY KEY,
  office_id bigint NOT NULL REFERENCES public.office (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now()
);
REVOKE ALL ON app.invoice_id_reservation FROM PUBLIC, anon, authenticated;

-- A fresh invoice id from the table's own sequence, reserved for the caller's practice.
CREATE OR REPLACE FUNCTION public.reserve_storno_invoice_id() RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_office bigint := app.current_office_id();
  v_id bigint;
BEGIN
  IF v_office IS NULL OR NOT app.has_right('backoffice_tabs') THEN
    RAISE EXCEPTION 'backoffice_tabs required' USING ERRCODE = '42501';
  END IF;
  DELETE FROM app.invoice_id_reservation r WHERE r.created_at < now() - interval '1 day';
  v_id := nextval(pg_get_serial_sequence('public.invoice', 'id'));
  INSERT INTO app.invoice_id_reservation (id, office_id) VALUES (v_id, v_office);
  RETURN v_id;
END
$$;

-- Fresh ids as before; only cancel_invoice may insert the storno invoice under its reserved id, named in
-- a transaction-local setting that requests cannot set.
CREATE OR REPLACE FUNCTION app.tg_fresh_id() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_seq text := pg_get_serial_sequence(format('%I.%I', TG_TABLE_SCHEMA, TG_TABLE_NAME), 'id');
  v_last bigint;
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF NEW.id IS DISTINCT FROM OLD.id THEN
      RAISE EXCEPTION 'column "id" of relation "%" cannot be changed', TG_TABLE_NAME USING ERRCODE = '428C9';
    END IF;
    RETURN NEW;
  END IF;
  IF TG_TABLE_SCHEMA = 'public' AND TG_TABLE_NAME = 'invoice'
     AND NEW.id::text = coalesce(current_setting('app.reserved_invoice_id', true), '') THEN
    RETURN NEW;
  END IF;
  -- A row that took the column default carries the value the sequence just gave this session.
  BEGIN
    v_last := currval(v_seq);
  EXCEPTION WHEN object_not_in_prerequisite_state THEN
    v_last := NULL;
  END;
  IF NEW.id IS DISTINCT FROM v_last THEN
    NEW.id := nextval(v_seq);
  END IF;
  RETURN NEW;
END
$$;

-- p_storno_id: an id reserved by reserve_storno_invoice_id for the caller's practice and not used yet.
-- p_descriptions: an object from the id of each live line of the target (as text) to the enciphered
-- description of its storno line. Refuses (55000) an invoice that is deleted, a storno invoice, not
-- issued or paid, or cancelled by a storno invoice that is not deleted; refuses (22023) when the lines
-- named differ from the target's live lines. Returns {"storno", "items", "target"} as stored rows.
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

  DELETE FROM app.invoice_id_reservation r WHERE r.id = p_storno_id AND r.office_id = v_office;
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

REVOKE ALL ON FUNCTION public.reserve_storno_invoice_id(), public.cancel_invoice(bigint, bigint, text, text, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.reserve_storno_invoice_id(), public.cancel_invoice(bigint, bigint, text, text, jsonb)
  TO authenticated;

-- Child-row saves by line, and the practice check before the parent's lock.
--
-- replace_child_rows_from and replace_working_hours_plan_from took the parent's advisory lock before
-- replace_child_rows checked that the parent is the caller's, and read the caller's base under it: a call
-- naming another practice's parent with a large base held up that practice's own saves. Now the parent is
-- checked first, a base larger than the parent's live rows plus the new rows is refused (400) before any
-- work, and only then is the lock taken.

-- The parent table of an allowed (child table, parent column) pair; none for any other pair.
CREATE OR REPLACE FUNCTION app.child_rows_parent_table(p_table text, p_parent_column text)
RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = '' AS $$
  SELECT CASE p_table || '.' || p_parent_column
    WHEN 'therapist_working_hours.therapist_id' THEN 'therapist'
    WHEN 'therapist_shifts.therapist_id' THEN 'therapist'
    WHEN 'invoice_item.invoice_id' THEN 'invoice'
    WHEN 'heilpraktiker_service_block_item.block_id' THEN 'heilpraktiker_service_block'
    WHEN 'appointment_heilpraktiker_item.appointment_id' THEN 'appointment'
    WHEN 'therapist_treatment.therapist_id' THEN 'therapist'
    WHEN 'prescription_treatment.prescription_id' THEN 'prescription'
    WHEN 'appointment_treatment.appointment_id' THEN 'appointment'
  END
$$;

-- Checks, without taking any lock, that the parent belongs to the caller's practice (42501 otherwise) and
-- that a base of p_base_count rows is no larger than the parent's live rows plus p_new_count (400,
-- hint "base_too_large"); then takes the parent's lock. Returns the parent's practice id.
CREATE OR REPLACE FUNCTION app.lock_child_rows_parent(p_table text, p_parent_column text, p_parent_id bigint,
                                                      p_base_count integer, p_new_count integer)
RETURNS bigint
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_parent_table text := app.child_rows_parent_table(p_table, p_parent_column);
  v_office bigint;
  v_live bigint;
  v_deleted text := '';
BEGIN
  IF v_parent_table IS NULL THEN
    RAISE EXCEPTION 'table not allowed' USING ERRCODE = '42501';
  END IF;
  EXECUTE format('SELECT office_id FROM public.%I WHERE id = $1', v_parent_table) INTO v_office USING p_parent_id;
  IF v_office IS NULL OR (NOT app.is_service_request() AND v_office IS DISTINCT FROM app.current_office_id()) THEN
    RAISE EXCEPTION 'parent row % of % not found in this practice', p_parent_id, v_parent_table USING ERRCODE = '42501';
  END IF;
  IF EXISTS (SELECT 1 FROM pg_attribute a
             WHERE a.attrelid = format('public.%I', p_table)::regclass AND a.attname = 'deleted' AND NOT a.attisdropped) THEN
    v_deleted := ' AND NOT deleted';
  END IF;
  EXECUTE format('SELECT count(*) FROM public.%I WHERE %I = $1', p_table, p_parent_column) || v_deleted
    INTO v_live USING p_parent_id;
  IF p_base_count > v_live + greatest(p_new_count, 0) THEN
    PERFORM app.refuse(400, '22023', format('base of %s rows for %s live rows of %s in %s', p_base_count, v_live,
                                            p_parent_id, p_table), 'base_too_large');
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('replace_child_rows:' || p_table || ':' || p_parent_id, 0));
  RETURN v_office;
END
$$;

REVOKE ALL ON FUNCTION app.lock_child_rows_parent(text, text, bigint, integer, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.lock_child_rows_parent(text, text, bigint, integer, integer) TO authenticated, service_role;
GRANT EXECUTE ON FUNCTION app.child_rows_parent_table(text, text) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.replace_child_rows_from(p_table text, p_parent_column text, p_parent_id bigint,
                                                          p_base_ids jsonb, p_rows jsonb)
RETURNS json
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_base bigint[];
  v_current bigint[];
  v_live text := '';
BEGIN
  IF p_base_ids IS NULL OR jsonb_typeof(p_base_ids) <> 'array' THEN
    RAISE EXCEPTION 'p_base_ids must be a JSON array' USING ERRCODE = '22023';
  END IF;
  IF p_rows IS NULL OR jsonb_typeof(p_rows) <> 'array' THEN
    RAISE EXCEPTION 'p_rows must be a JSON array' USING ERRCODE = '22023';
  END IF;
  PERFORM app.lock_child_rows_parent(p_table, p_parent_column, p_parent_id, jsonb_array_length(p_base_ids),
                                     jsonb_array_length(p_rows));
  SELECT coalesce(array_agg(DISTINCT x::bigint ORDER BY x::bigint), '{}') INTO v_base
  FROM jsonb_array_elements_text(p_base_ids) AS x;
  IF EXISTS (SELECT 1 FROM pg_attribute a
             WHERE a.attrelid = format('public.%I', p_table)::regclass AND a.attname = 'deleted' AND NOT a.attisdropped) THEN
    v_live := ' AND NOT deleted';
  END IF;
  EXECUTE format('SELECT coalesce(array_agg(id ORDER BY id), ''{}'') FROM public.%I WHERE %I = $1', p_table, p_parent_column)
          || v_live
    INTO v_current USING p_parent_id;
  IF v_current IS DISTINCT FROM v_base THEN
    PERFORM app.refuse(409, '40001', format('children of %s in %s changed since they were loaded', p_parent_id, p_table),
                       'children_changed');
  END IF;
  RETURN public.replace_child_rows(p_table, p_parent_column, p_parent_id, p_rows);
END
$$;

CREATE OR REPLACE FUNCTION public.replace_working_hours_plan_from(p_therapist_id bigint, p_rotation_weeks integer,
                                                                  p_rotation_anchor_date date, p_base_ids jsonb,
                                                                  p_rows jsonb)
RETURNS json
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_base bigint[];
  v_current bigint[];
BEGIN
  IF p_base_ids IS NULL OR jsonb_typeof(p_base_ids) <> 'array' THEN
    RAISE EXCEPTION 'p_base_ids must be a JSON array' USING ERRCODE = '22023';
  END IF;
  IF p_rows IS NULL OR jsonb_typeof(p_rows) <> 'array' THEN
    RAISE EXCEPTION 'p_rows must be a JSON array' USING ERRCODE = '22023';
  END IF;
  PERFORM app.lock_child_rows_parent('therapist_working_hours', 'therapist_id', p_therapist_id,
                                     jsonb_array_length(p_base_ids), jsonb_array_length(p_rows));
  SELECT coalesce(array_agg(DISTINCT x::bigint ORDER BY x::bigint), '{}') INTO v_base
  FROM jsonb_array_elements_text(p_base_ids) AS x;
  SELECT coalesce(array_agg(h.id ORDER BY h.id), '{}') INTO v_current
  FROM public.therapist_working_hours h WHERE h.therapist_id = p_therapist_id;
  IF v_current IS DISTINCT FROM v_base THEN
    PERFORM app.refuse(409, '40001', format('working hours of therapist %s changed since they were loaded', p_therapist_id),
                       'children_changed');
  END IF;
  RETURN public.replace_working_hours_plan(p_therapist_id, p_rotation_weeks, p_rotation_anchor_date, p_rows);
END
$$;

-- Saves one desk's changes to a parent's child rows, line by line. p_base holds the rows this desk
-- changed or removed, each as it loaded them (with its id); p_rows the rows to store: a row with an id
-- (one of p_base's) is that line changed, a row without one a new line; a base row whose id no row
-- names is removed. Lines nobody here touched are left as they are, with their ids. Refused (409, 40001,
-- hint "children_changed"), with nothing written, when a line of p_base is no longer live or differs from
-- its base in a column the base names (ids, the parent, the practice and time stamps aside). New rows take
-- missing columns from their defaults; the parent column and office_id are forced from the parent.
-- Returns the parent's live rows after the save, by id.
CREATE OR REPLACE FUNCTION public.save_child_rows_from(p_table text, p_parent_column text, p_parent_id bigint,
                                                       p_base jsonb, p_rows jsonb)
RETURNS json
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_office bigint;
  v_columns text[];
  v_skip text[] := ARRAY['id', 'created_at', 'updated_at', 'office_id', p_parent_column];
  v_live text := '';
  v_base_ids bigint[] := '{}';
  v_row_ids bigint[] := '{}';
  v_row jsonb;
  v_id bigint;
  v_same boolean;
  v_compare text;
  v_keys text[];
  v_list text;
  v_result json;
BEGIN
  IF p_table IN ('therapist_treatment', 'prescription_treatment', 'appointment_treatment') THEN
    RAISE EXCEPTION 'table not allowed' USING ERRCODE = '42501';
  END IF;
  IF p_base IS NULL OR jsonb_typeof(p_base) <> 'array' THEN
    RAISE EXCEPTION 'p_base must be a JSON array' USING ERRCODE = '22023';
  END IF;
  IF p_rows IS NULL OR jsonb_typeof(p_rows) <> 'array' THEN
    RAISE EXCEPTION 'p_rows must be a JSON array' USING ERRCODE = '22023';
  END IF;
  v_office := app.lock_child_rows_parent(p_table, p_parent_column, p_parent_id, jsonb_array_length(p_base),
                                         jsonb_array_length(p_rows));

  SELECT array_agg(a.attname::text) INTO v_columns
  FROM pg_attribute a
  WHERE a.attrelid = format('public.%I', p_table)::regclass AND a.attnum > 0 AND NOT a.attisdropped;
  IF 'deleted' = ANY (v_columns) THEN
    v_live := ' AND NOT c.deleted';
  END IF;

  -- Every line this desk changed or removed is still live and as it was loaded.
  FOR v_row IN SELECT e FROM jsonb_array_elements(p_base) AS e LOOP
    IF jsonb_typeof(v_row) <> 'object' OR jsonb_typeof(v_row -> 'id') <> 'number' THEN
      RAISE EXCEPTION 'every base row must be a JSON object with an id' USING ERRCODE = '22023';
    END IF;
    v_id := (v_row ->> 'id')::bigint;
    v_base_ids := v_base_ids || v_id;
    SELECT coalesce(string_agg(format(' AND c.%1$I IS NOT DISTINCT FROM b.%1$I', k), ''), '') INTO v_compare
    FROM jsonb_object_keys(v_row) AS k
    WHERE k = ANY (v_columns) AND NOT k = ANY (v_skip);
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM public.%1$I c, jsonb_populate_record(NULL::public.%1$I, $1) b '
                   'WHERE c.id = $2 AND c.%2$I = $3', p_table, p_parent_column) || v_live || v_compare || ')'
      INTO v_same USING v_row - v_skip, v_id, p_parent_id;
    IF NOT v_same THEN
      PERFORM app.refuse(409, '40001', format('line %s of %s in %s changed since it was loaded', v_id, p_parent_id, p_table),
                         'children_changed');
    END IF;
  END LOOP;

  FOR v_row IN SELECT e FROM jsonb_array_elements(p_rows) AS e LOOP
    IF jsonb_typeof(v_row) <> 'object' THEN
      RAISE EXCEPTION 'every row must be a JSON object' USING ERRCODE = '22023';
    END IF;
    IF v_row ? 'id' AND jsonb_typeof(v_row -> 'id') = 'number' THEN
      v_id := (v_row ->> 'id')::bigint;
      IF NOT v_id = ANY (v_base_ids) OR v_id = ANY (v_row_ids) THEN
        RAISE EXCEPTION 'row % is not one of the base rows', v_id USING ERRCODE = '22023';
      END IF;
      v_row_ids := v_row_ids || v_id;
    END IF;
  END LOOP;

  -- Removed lines.
  EXECUTE format('DELETE FROM public.%I WHERE %I = $1 AND id = ANY ($2)', p_table, p_parent_column)
    USING p_parent_id, ARRAY(SELECT unnest(v_base_ids) EXCEPT SELECT unnest(v_row_ids));

  FOR v_row IN SELECT e FROM jsonb_array_elements(p_rows) AS e LOOP
    v_id := CASE WHEN jsonb_typeof(v_row -> 'id') = 'number' THEN (v_row ->> 'id')::bigint END;
    v_row := (v_row - 'id') || jsonb_build_object(p_parent_column, p_parent_id, 'office_id', v_office);
    SELECT array_agg(k) INTO v_keys FROM jsonb_object_keys(v_row) AS k;
    SELECT k INTO v_list FROM unnest(v_keys) AS k WHERE NOT k = ANY (v_columns) LIMIT 1;
    IF v_list IS NOT NULL THEN
      RAISE EXCEPTION 'column "%" of relation "%" does not exist', v_list, p_table USING ERRCODE = '42703';
    END IF;
    IF v_id IS NULL THEN
      -- A new line.
      SELECT string_agg(format('%I', k), ', ') INTO v_list FROM unnest(v_keys) AS k;
      EXECUTE format('INSERT INTO public.%1$I (%2$s) SELECT %2$s FROM jsonb_populate_record(NULL::public.%1$I, $1)',
                     p_table, v_list)
        USING v_row;
    ELSE
      -- A changed line: the columns it names.
      SELECT string_agg(format('%I', k), ', ') INTO v_list FROM unnest(v_keys) AS k WHERE k <> 'created_at';
      EXECUTE format('UPDATE public.%1$I AS t SET (%2$s) = (SELECT %2$s FROM jsonb_populate_record(NULL::public.%1$I, $1)) '
                     'WHERE t.id = $2 AND t.%3$I = $3', p_table, v_list, p_parent_column)
        USING v_row, v_id, p_parent_id;
    END IF;
  END LOOP;

  EXECUTE format('SELECT coalesce(json_agg(to_json(c) ORDER BY c.id), ''[]'') FROM public.%I c WHERE c.%I = $1',
                 p_table, p_parent_column) || v_live
    INTO v_result USING p_parent_id;
  RETURN v_result;
END
$$;

REVOKE ALL ON FUNCTION public.save_child_rows_from(text, text, bigint, jsonb, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.save_child_rows_from(text, text, bigint, jsonb, jsonb) TO authenticated, service_role;

-- A therapist's weekly plan saved by line as save_child_rows_from saves it, with the rotation in the same
-- transaction when p_rotation_weeks is given (none: the rotation and its anchor are left as they are).
-- Returns {"therapist": <the therapist row>, "rows": <the therapist's rows after the save>}.
CREATE OR REPLACE FUNCTION public.save_working_hours_plan_from(p_therapist_id bigint, p_rotation_weeks integer,
                                                               p_rotation_anchor_date date, p_base jsonb, p_rows jsonb)
RETURNS json
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_rows json;
  v_therapist json;
BEGIN
  IF p_rotation_weeks IS NOT NULL AND p_rotation_weeks NOT BETWEEN 1 AND 3 THEN
    RAISE EXCEPTION 'rotation weeks must be 1, 2 or 3' USING ERRCODE = '22023';
  END IF;
  v_rows := public.save_child_rows_from('therapist_working_hours', 'therapist_id', p_therapist_id, p_base, p_rows);
  IF p_rotation_weeks IS NOT NULL THEN
    UPDATE public.therapist t
    SET rotation_weeks = p_rotation_weeks, rotation_anchor_date = p_rotation_anchor_date
    WHERE t.id = p_therapist_id
      AND (coalesce(t.rotation_weeks, 1) IS DISTINCT FROM p_rotation_weeks
           OR t.rotation_anchor_date IS DISTINCT FROM p_rotation_anchor_date);
  END IF;
  SELECT to_json(t) INTO v_therapist FROM public.therapist t WHERE t.id = p_therapist_id;
  RETURN json_build_object('therapist', v_therapist, 'rows', v_rows);
END
$$;

REVOKE ALL ON FUNCTION public.save_working_hours_plan_from(bigint, integer, date, jsonb, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.save_working_hours_plan_from(bigint, integer, date, jsonb, jsonb)
  TO authenticated, service_role;

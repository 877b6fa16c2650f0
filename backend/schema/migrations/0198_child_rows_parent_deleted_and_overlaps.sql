-- Child-row saves refuse a deleted parent, and a therapist's times of one day do not overlap.
--
-- A save of a parent's child rows checked only that the parent belongs to the caller's practice, so
-- working hours and shifts were stored for a therapist that another desk had deleted (soft-deleted,
-- the row stays), and told as saved. Now a parent marked deleted is refused (410, hint
-- "parent_deleted") for every parent kind the procedures take, with nothing written; the check runs
-- under the parent's lock, so a save that waited for another one sees the parent as it is then.
--
-- The working-hours editor and the roster's day dialog refuse times that overlap on one day, but two
-- desks each adding one of two overlapping times stored both. The by-line save now refuses (409, hint
-- "times_overlap") a line it writes that overlaps another line of the same day (weekday and rotation
-- week for working hours, date for shifts) under the parent's lock, where both desks meet; lines it
-- does not write are not checked, so an overlap stored before this rule does not block other changes.

CREATE OR REPLACE FUNCTION app.lock_child_rows_parent(p_table text, p_parent_column text, p_parent_id bigint,
                                                      p_base_count integer, p_new_count integer)
RETURNS bigint
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_parent_table text := app.child_rows_parent_table(p_table, p_parent_column);
  v_office bigint;
  v_live bigint;
  v_deleted text := '';
  v_parent_deleted boolean;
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
  IF p_base_count > v_live THEN
    PERFORM app.refuse(409, '40001', format('base of %s rows for %s live rows of %s in %s', p_base_count, v_live,
                                            p_parent_id, p_table), 'children_changed');
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('replace_child_rows:' || p_table || ':' || p_parent_id, 0));
  -- Every parent table has the deleted flag.
  EXECUTE format('SELECT deleted FROM public.%I WHERE id = $1', v_parent_table) INTO v_parent_deleted USING p_parent_id;
  IF v_parent_deleted THEN
    PERFORM app.refuse(410, 'P0002', format('parent row %s of %s was deleted', p_parent_id, v_parent_table),
                       'parent_deleted');
  END IF;
  RETURN v_office;
END
$$;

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
  v_written bigint[] := '{}';
  v_new bigint;
  v_clash text;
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
      EXECUTE format('INSERT INTO public.%1$I (%2$s) SELECT %2$s FROM jsonb_populate_record(NULL::public.%1$I, $1) '
                     'RETURNING id', p_table, v_list)
        INTO v_new USING v_row;
      v_written := v_written || v_new;
    ELSE
      -- A changed line: the columns it names.
      SELECT string_agg(format('%I', k), ', ') INTO v_list FROM unnest(v_keys) AS k WHERE k <> 'created_at';
      EXECUTE format('UPDATE public.%1$I AS t SET (%2$s) = (SELECT %2$s FROM jsonb_populate_record(NULL::public.%1$I, $1)) '
                     'WHERE t.id = $2 AND t.%3$I = $3', p_table, v_list, p_parent_column)
        USING v_row, v_id, p_parent_id;
      v_written := v_written || v_id;
    END IF;
  END LOOP;

  -- A therapist's times of one day do not lie over each other (touching is allowed): a line written
  -- here that overlaps another of the parent's lines, one stored meanwhile by another desk included,
  -- refuses the whole save.
  IF p_table = 'therapist_working_hours' THEN
    SELECT format('%s-%s and %s-%s on weekday %s of week %s', a.start_time, a.end_time, b.start_time, b.end_time,
                  a.weekday, a.week_index) INTO v_clash
    FROM public.therapist_working_hours a
    JOIN public.therapist_working_hours b
      ON b.therapist_id = a.therapist_id AND b.id <> a.id AND b.week_index = a.week_index AND b.weekday = a.weekday
         AND b.start_time < a.end_time AND a.start_time < b.end_time
    WHERE a.therapist_id = p_parent_id AND a.id = ANY (v_written)
    LIMIT 1;
  ELSIF p_table = 'therapist_shifts' THEN
    SELECT format('%s-%s and %s-%s on %s', a.start_time, a.end_time, b.start_time, b.end_time, a.date) INTO v_clash
    FROM public.therapist_shifts a
    JOIN public.therapist_shifts b
      ON b.therapist_id = a.therapist_id AND b.id <> a.id AND b.date = a.date
         AND b.start_time < a.end_time AND a.start_time < b.end_time
    WHERE a.therapist_id = p_parent_id AND a.id = ANY (v_written)
    LIMIT 1;
  END IF;
  IF v_clash IS NOT NULL THEN
    PERFORM app.refuse(409, '23P01', format('times of %s in %s overlap: %s', p_parent_id, p_table, v_clash),
                       'times_overlap');
  END IF;

  EXECUTE format('SELECT coalesce(json_agg(to_json(c) ORDER BY c.id), ''[]'') FROM public.%I c WHERE c.%I = $1',
                 p_table, p_parent_column) || v_live
    INTO v_result USING p_parent_id;
  RETURN v_result;
END
$$;


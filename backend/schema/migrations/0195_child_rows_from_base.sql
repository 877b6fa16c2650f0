-- Replaces a parent's child rows only when they are still the rows the caller loaded: p_base_ids are the
-- ids of the live children it started from. Every replacement gives all rows new ids, so a replacement
-- made by someone else since is refused (409, 40001, hint "children_changed") and nothing is written.
-- Otherwise as replace_child_rows, under the same lock.
CREATE OR REPLACE FUNCTION public.replace_child_rows_from(p_table text, p_parent_column text, p_parent_id bigint,
                                                          p_base_ids jsonb, p_rows jsonb)
RETURNS json
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_base bigint[];
  v_current bigint[];
  v_live text := '';
BEGIN
  IF p_table || '.' || p_parent_column NOT IN ('therapist_working_hours.therapist_id', 'therapist_shifts.therapist_id',
      'invoice_item.invoice_id', 'heilpraktiker_service_block_item.block_id',
      'appointment_heilpraktiker_item.appointment_id', 'therapist_treatment.therapist_id',
      'prescription_treatment.prescription_id', 'appointment_treatment.appointment_id') THEN
    RAISE EXCEPTION 'table not allowed' USING ERRCODE = '42501';
  END IF;
  IF p_base_ids IS NULL OR jsonb_typeof(p_base_ids) <> 'array' THEN
    RAISE EXCEPTION 'p_base_ids must be a JSON array' USING ERRCODE = '22023';
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('replace_child_rows:' || p_table || ':' || p_parent_id, 0));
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

REVOKE ALL ON FUNCTION public.replace_child_rows_from(text, text, bigint, jsonb, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.replace_child_rows_from(text, text, bigint, jsonb, jsonb) TO authenticated, service_role;

-- A therapist's weekly plan as replace_working_hours_plan stores it, only while the therapist's
-- working-hour rows are still the ones the caller loaded (p_base_ids); refused as above otherwise.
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
  PERFORM pg_advisory_xact_lock(hashtextextended('replace_child_rows:therapist_working_hours:' || p_therapist_id, 0));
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

REVOKE ALL ON FUNCTION public.replace_working_hours_plan_from(bigint, integer, date, jsonb, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.replace_working_hours_plan_from(bigint, integer, date, jsonb, jsonb)
  TO authenticated, service_role;

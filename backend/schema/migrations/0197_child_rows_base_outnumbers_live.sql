-- A base that outnumbers the parent's live rows is a change elsewhere, not a malformed call.
--
-- Every line of a base must still be live for a save to go through (the whole set for the replace
-- procedures, each changed or removed line for the by-line ones), so a base with more rows than are live
-- can only be refused as "children_changed". It was answered 400 ("base_too_large") when it also
-- outnumbered the live rows plus the new ones, which a desk meets when another desk removed lines between
-- its read and its write: that refusal was not read as a change, so the save was not read again and
-- failed. Now such a base is refused as the procedures refuse a changed set (409, 40001,
-- "children_changed"), still before any lock or other work. p_new_count stays for the callers.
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
  IF p_base_count > v_live THEN
    PERFORM app.refuse(409, '40001', format('base of %s rows for %s live rows of %s in %s', p_base_count, v_live,
                                            p_parent_id, p_table), 'children_changed');
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('replace_child_rows:' || p_table || ':' || p_parent_id, 0));
  RETURN v_office;
END
$$;

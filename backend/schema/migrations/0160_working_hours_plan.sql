-- A therapist's weekly plan in one transaction: the rotation (rotation_weeks, rotation_anchor_date) and all
-- of the therapist's working-hour rows, so that a refused or failed replacement never leaves the old rows
-- read under a new rotation or anchor. Runs with the caller's rights, so that the rights rules of both
-- tables apply. The therapist row is written only when the rotation differs from the stored one (an unset
-- rotation counts as 1). Returns {"therapist": <the therapist row>, "rows": <the stored rows, in order>}.
CREATE OR REPLACE FUNCTION public.replace_working_hours_plan(p_therapist_id bigint, p_rotation_weeks integer,
                                                             p_rotation_anchor_date date, p_rows jsonb)
RETURNS json
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_rows json;
  v_therapist json;
BEGIN
  IF p_rotation_weeks IS NULL OR p_rotation_weeks NOT BETWEEN 1 AND 3 THEN
    RAISE EXCEPTION 'rotation weeks must be 1, 2 or 3' USING ERRCODE = '22023';
  END IF;
  -- Checks that the therapist belongs to the caller's practice and locks the replacement.
  v_rows := public.replace_child_rows('therapist_working_hours', 'therapist_id', p_therapist_id, p_rows);
  UPDATE public.therapist t
  SET rotation_weeks = p_rotation_weeks, rotation_anchor_date = p_rotation_anchor_date
  WHERE t.id = p_therapist_id
    AND (coalesce(t.rotation_weeks, 1) IS DISTINCT FROM p_rotation_weeks
         OR t.rotation_anchor_date IS DISTINCT FROM p_rotation_anchor_date);
  SELECT to_json(t) INTO v_therapist FROM public.therapist t WHERE t.id = p_therapist_id;
  RETURN json_build_object('therapist', v_therapist, 'rows', v_rows);
END
$$;

REVOKE ALL ON FUNCTION public.replace_working_hours_plan(bigint, integer, date, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.replace_working_hours_plan(bigint, integer, date, jsonb) TO authenticated, service_role;

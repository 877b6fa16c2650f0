-- Writes that must stand together, each one request: a program closed or a connection lost between two of
-- them can no longer leave half of them done.

-- The DATEV marking of one saved booking file: every named invoice of the caller's practice (row-level
-- security decides which) gets the export instant in one statement. The marked rows are returned; an id
-- the caller may not change is not among them.
CREATE OR REPLACE FUNCTION public.mark_invoices_datev_exported(p_invoice_ids jsonb, p_exported_at timestamptz)
RETURNS SETOF public.invoice
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
BEGIN
  IF p_invoice_ids IS NULL OR jsonb_typeof(p_invoice_ids) <> 'array' THEN
    RAISE EXCEPTION 'p_invoice_ids must be a JSON array' USING ERRCODE = '22023';
  END IF;
  IF p_exported_at IS NULL THEN
    RAISE EXCEPTION 'p_exported_at is required' USING ERRCODE = '22023';
  END IF;
  RETURN QUERY
    UPDATE public.invoice AS i SET datev_exported_at = p_exported_at
    WHERE i.id IN (SELECT (e #>> '{}')::bigint FROM jsonb_array_elements(p_invoice_ids) AS e) AND NOT i.deleted
    RETURNING i.*;
END
$$;

-- A complaint proposal of the questionnaire decided: its complaints (rows as the app writes them, their
-- patient and practice taken from the proposal) created and its review status written in one
-- transaction. A proposal that is no longer pending (decided before, here or at another desk) creates
-- nothing and answers `decided_before`. Returns {"complaints": [created rows], "signature": the proposal's
-- row, "decided_before": bool}.
CREATE OR REPLACE FUNCTION public.take_over_complaint_proposal(p_signature_id bigint, p_complaints jsonb, p_status text)
RETURNS json
LANGUAGE plpgsql SECURITY INVOKER SET search_path = '' AS $$
DECLARE
  v_signature public.patient_signature;
  v_created json;
BEGIN
  IF p_status IS NULL OR p_status NOT IN ('accepted', 'rejected') THEN
    RAISE EXCEPTION 'p_status must be accepted or rejected' USING ERRCODE = '22023';
  END IF;
  IF p_complaints IS NULL OR jsonb_typeof(p_complaints) <> 'array' THEN
    RAISE EXCEPTION 'p_complaints must be a JSON array' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO v_signature FROM public.patient_signature s WHERE s.id = p_signature_id AND NOT s.deleted FOR UPDATE;
  IF v_signature.id IS NULL THEN
    RAISE EXCEPTION 'proposal % not found', p_signature_id USING ERRCODE = 'P0002';
  END IF;
  IF v_signature.review_status IS DISTINCT FROM 'pending' THEN
    RETURN json_build_object('complaints', '[]'::json, 'signature', to_json(v_signature), 'decided_before', true);
  END IF;
  WITH made AS (
    INSERT INTO public.pain_areas AS t (patient_id, office_id, description, complaint_duration, pain_level,
                                        pain_character, data, is_completed, operated, created_at)
    SELECT v_signature.patient_id, v_signature.office_id, c.description, c.complaint_duration, c.pain_level,
           c.pain_character, coalesce(c.data, '{}'::jsonb), false, coalesce(c.operated, false),
           coalesce(c.created_at, now())
    FROM jsonb_populate_recordset(NULL::public.pain_areas, p_complaints) AS c
    RETURNING t.*
  )
  SELECT coalesce(json_agg(made ORDER BY made.id), '[]'::json) INTO v_created FROM made;
  UPDATE public.patient_signature AS s SET review_status = p_status WHERE s.id = v_signature.id
    RETURNING * INTO v_signature;
  RETURN json_build_object('complaints', v_created, 'signature', to_json(v_signature), 'decided_before', false);
END
$$;

REVOKE ALL ON FUNCTION public.mark_invoices_datev_exported(jsonb, timestamptz),
                       public.take_over_complaint_proposal(bigint, jsonb, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.mark_invoices_datev_exported(jsonb, timestamptz),
                          public.take_over_complaint_proposal(bigint, jsonb, text) TO authenticated;

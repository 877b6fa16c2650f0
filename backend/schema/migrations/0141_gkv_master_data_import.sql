-- The import of the GKV master data replaces a practice's insurers or tariffs in one transaction.
-- Insurers are matched by IK: a stored insurer keeps its id (patients link to it) and takes the new
-- values; insurers missing from the new data are marked deleted. Tariffs are replaced: the live ones are
-- marked deleted and the new ones inserted. Both return every row they changed, as stored.

-- p_rows: a JSON array of {"ik", "name", "data_acceptance_point_ik", "vknr", "payer_group"}; ik and
-- name must not be blank (22023).
CREATE OR REPLACE FUNCTION public.import_health_insurers(p_rows jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_office bigint := app.current_office_id();
  v_row jsonb;
  v_ik text;
  v_name text;
  v_id bigint;
  v_stored public.health_insurer;
  v_kept bigint[] := '{}';
  v_out jsonb := '[]'::jsonb;
BEGIN
  IF v_office IS NULL OR NOT app.has_right('office_settings') THEN
    RAISE EXCEPTION 'office_settings required' USING ERRCODE = '42501';
  END IF;
  IF p_rows IS NULL OR jsonb_typeof(p_rows) <> 'array' THEN
    RAISE EXCEPTION 'p_rows must be a JSON array' USING ERRCODE = '22023';
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('health_insurer_import:' || v_office::text, 0));
  FOR v_row IN SELECT value FROM jsonb_array_elements(p_rows) LOOP
    v_ik := trim(coalesce(v_row ->> 'ik', ''));
    v_name := trim(coalesce(v_row ->> 'name', ''));
    IF v_ik = '' OR v_name = '' THEN
      RAISE EXCEPTION 'an insurer needs an IK and a name' USING ERRCODE = '22023';
    END IF;
    SELECT h.id INTO v_id FROM public.health_insurer h
    WHERE h.office_id = v_office AND h.ik = v_ik ORDER BY h.deleted, h.id DESC LIMIT 1 FOR UPDATE;
    IF v_id IS NOT NULL THEN
      UPDATE public.health_insurer h
      SET name = v_name, data_acceptance_point_ik = nullif(trim(v_row ->> 'data_acceptance_point_ik'), ''),
          vknr = nullif(trim(v_row ->> 'vknr'), ''), payer_group = nullif(trim(v_row ->> 'payer_group'), ''),
          valid_from = NULL, valid_to = NULL, deleted = false
      WHERE h.id = v_id RETURNING * INTO v_stored;
    ELSE
      INSERT INTO public.health_insurer AS h (office_id, name, ik, data_acceptance_point_ik, vknr, payer_group, deleted)
      VALUES (v_office, v_name, v_ik, nullif(trim(v_row ->> 'data_acceptance_point_ik'), ''),
              nullif(trim(v_row ->> 'vknr'), ''), nullif(trim(v_row ->> 'payer_group'), ''), false)
      RETURNING * INTO v_stored;
    END IF;
    v_kept := v_kept || v_stored.id;
    v_out := v_out || jsonb_build_array(to_jsonb(v_stored));
  END LOOP;
  FOR v_stored IN UPDATE public.health_insurer h SET deleted = true
                  WHERE h.office_id = v_office AND NOT h.deleted AND NOT (h.id = ANY (v_kept)) RETURNING * LOOP
    v_out := v_out || jsonb_build_array(to_jsonb(v_stored));
  END LOOP;
  RETURN v_out;
END
$$;

-- p_rows: a JSON array of {"position_number", "price_cents", "description", "insurer_ik", "region",
-- "co_payment_applicable"}; position_number must not be blank and price_cents must be an integer (22023).
CREATE OR REPLACE FUNCTION public.import_gkv_tariffs(p_rows jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_office bigint := app.current_office_id();
  v_row jsonb;
  v_stored public.gkv_tariff;
  v_out jsonb := '[]'::jsonb;
BEGIN
  IF v_office IS NULL OR NOT app.has_right('office_settings') THEN
    RAISE EXCEPTION 'office_settings required' USING ERRCODE = '42501';
  END IF;
  IF p_rows IS NULL OR jsonb_typeof(p_rows) <> 'array' THEN
    RAISE EXCEPTION 'p_rows must be a JSON array' USING ERRCODE = '22023';
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('gkv_tariff_import:' || v_office::text, 0));
  FOR v_stored IN UPDATE public.gkv_tariff t SET deleted = true
                  WHERE t.office_id = v_office AND NOT t.deleted RETURNING * LOOP
    v_out := v_out || jsonb_build_array(to_jsonb(v_stored));
  END LOOP;
  FOR v_row IN SELECT value FROM jsonb_array_elements(p_rows) LOOP
    IF trim(coalesce(v_row ->> 'position_number', '')) = '' OR jsonb_typeof(v_row -> 'price_cents') <> 'number'
       OR (v_row ->> 'price_cents') !~ '^-?[0-9]+$' THEN
      RAISE EXCEPTION 'a tariff needs a position number and a price in cents' USING ERRCODE = '22023';
    END IF;
    INSERT INTO public.gkv_tariff AS t (office_id, position_number, insurer_ik, region, description, price_cents,
                                        co_payment_applicable, deleted)
    VALUES (v_office, trim(v_row ->> 'position_number'), nullif(trim(v_row ->> 'insurer_ik'), ''),
            nullif(trim(v_row ->> 'region'), ''), nullif(trim(v_row ->> 'description'), ''),
            (v_row ->> 'price_cents')::bigint, coalesce((v_row ->> 'co_payment_applicable')::boolean, true), false)
    RETURNING * INTO v_stored;
    v_out := v_out || jsonb_build_array(to_jsonb(v_stored));
  END LOOP;
  RETURN v_out;
END
$$;

REVOKE ALL ON FUNCTION public.import_health_insurers(jsonb), public.import_gkv_tariffs(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.import_health_insurers(jsonb), public.import_gkv_tariffs(jsonb) TO authenticated;

-- Change feed of the realtime endpoint. A hosted project adds the same tables to its realtime
-- publication instead. Every row change of a published table is logged here in statement order;
-- the gateway is woken by NOTIFY at commit, drains the log in sequence order and removes what it read.
CREATE TABLE stand_in.realtime_change (
  seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  table_name text NOT NULL,
  kind text NOT NULL CHECK (kind IN ('INSERT', 'UPDATE', 'DELETE')),
  office_id bigint,           -- the practice the row belongs to (office: its own id)
  owner_uuid uuid,            -- user_profile: the account, which sees its own profile outside a practice
  shared boolean NOT NULL,    -- a table without a practice column, visible to every caller
  record json,
  old_record json,
  commit_timestamp timestamptz NOT NULL DEFAULT now()
);

GRANT SELECT, DELETE ON stand_in.realtime_change TO service_role;

CREATE OR REPLACE FUNCTION stand_in.tg_realtime_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_row jsonb := CASE WHEN TG_OP = 'DELETE' THEN to_jsonb(OLD) ELSE to_jsonb(NEW) END;
BEGIN
  INSERT INTO stand_in.realtime_change (table_name, kind, office_id, owner_uuid, shared, record, old_record)
  VALUES (TG_TABLE_NAME, TG_OP,
          CASE WHEN TG_TABLE_NAME = 'office' THEN (v_row ->> 'id')::bigint ELSE (v_row ->> 'office_id')::bigint END,
          CASE WHEN TG_TABLE_NAME = 'user_profile' THEN (v_row ->> 'uuid')::uuid END,
          TG_TABLE_NAME <> 'office' AND NOT (v_row ? 'office_id'),
          CASE WHEN TG_OP <> 'DELETE' THEN to_json(NEW) END,
          CASE WHEN TG_OP <> 'INSERT' THEN to_json(OLD) END);
  PERFORM pg_notify('stand_in_realtime', '');
  RETURN NULL;
END
$$;

-- Published: the cached tables, office_device and app_version; not the write-only, audit, bank-state
-- and shared catalogue tables.
DO $$
DECLARE
  t text;
BEGIN
  FOR t IN
    SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p')
      AND c.relname NOT IN ('feedback', 'tracking_event', 'ai_field_input', 'audit_log', 'bank_sync_state',
                            'bank_api_dummy_response', 'default_heilpraktiker_service', 'default_treatment',
                            'patient_review_feedback', 'plz_geocache')
  LOOP
    EXECUTE format('CREATE TRIGGER zz_realtime_change AFTER INSERT OR UPDATE OR DELETE ON public.%I
                      FOR EACH ROW EXECUTE FUNCTION stand_in.tg_realtime_change()', t);
  END LOOP;
END
$$;

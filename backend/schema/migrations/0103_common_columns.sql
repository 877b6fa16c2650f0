-- The common columns: fresh ids on insert, unchangeable ids and created_at, updated_at on every write.
-- Trigger names order the BEFORE triggers of a table: t10 ids, t20 owned columns, t30 rights,
-- t40 domain rules, t90 updated_at.

-- Ids come from the sequence, whatever a client sent; an id never changes.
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

CREATE OR REPLACE FUNCTION app.tg_keep_created_at() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.created_at := OLD.created_at;
  RETURN NEW;
END
$$;

CREATE OR REPLACE FUNCTION app.tg_touch_updated_at() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.updated_at := clock_timestamp();
  RETURN NEW;
END
$$;

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN
    SELECT c.relname,
           EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = 'id' AND a.attidentity <> '') AS has_identity,
           EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = 'created_at') AS has_created,
           EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = 'updated_at') AS has_updated
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE n.nspname = 'public' AND c.relkind = 'r'
  LOOP
    IF t.has_identity THEN
      EXECUTE format('CREATE TRIGGER t10_fresh_id BEFORE INSERT OR UPDATE ON public.%I
                        FOR EACH ROW EXECUTE FUNCTION app.tg_fresh_id()', t.relname);
    END IF;
    IF t.has_created THEN
      EXECUTE format('CREATE TRIGGER t11_keep_created_at BEFORE UPDATE ON public.%I
                        FOR EACH ROW EXECUTE FUNCTION app.tg_keep_created_at()', t.relname);
    END IF;
    IF t.has_updated THEN
      EXECUTE format('CREATE TRIGGER t90_touch_updated_at BEFORE INSERT OR UPDATE ON public.%I
                        FOR EACH ROW EXECUTE FUNCTION app.tg_touch_updated_at()', t.relname);
    END IF;
  END LOOP;
END
$$;

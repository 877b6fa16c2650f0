-- The messages screen's writes.

-- The messaging switch and the mail automation are practice settings: whoever may change the practice's
-- settings changes them (before, only admins). The PIN and the role rights stay with the admins.
CREATE OR REPLACE FUNCTION app.tg_office_rights() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  ch text[];
BEGIN
  IF NOT app.is_client() THEN
    RETURN NEW;
  END IF;
  NEW.data_reset_at := OLD.data_reset_at;
  NEW.import_running_since := OLD.import_running_since;
  NEW.bank_connection_status := OLD.bank_connection_status;
  NEW.bank_connection_started_at := OLD.bank_connection_started_at;
  NEW.email_domain := OLD.email_domain;
  NEW.email_domain_status := OLD.email_domain_status;
  NEW.letter_service_enabled := OLD.letter_service_enabled;
  NEW.letter_service_mode := OLD.letter_service_mode;
  NEW.letter_service_types := OLD.letter_service_types;
  NEW.letter_service_dunning_registered := OLD.letter_service_dunning_registered;
  NEW.is_test_practice := OLD.is_test_practice;

  ch := app.row_changes(OLD, NEW);
  IF cardinality(ch) = 0 THEN
    RETURN NEW;
  END IF;
  IF ch && ARRAY['role_permissions', 'questionnaire_pin_hash', 'questionnaire_pin_salt'] THEN
    PERFORM app.require_admin();
  END IF;
  IF ch && ARRAY['email_footer_html'] THEN
    PERFORM app.require_right('messages_tab');
  END IF;
  -- Everything else is practice master data or a practice setting, the messaging switch and the mail
  -- automation among them.
  IF cardinality(app.array_except(ch, ARRAY['email_footer_html', 'role_permissions', 'questionnaire_pin_hash',
                 'questionnaire_pin_salt'])) > 0 THEN
    PERFORM app.require_right('office_settings');
  END IF;
  RETURN NEW;
END
$$;

-- Marks a sent mail as settled ("ignored") without dropping what was written to its metadata meanwhile.
-- Metadata stored as a JSON object gets the key merged in here. Metadata stored enciphered (a text) can
-- only be replaced: by p_metadata, and only while the stored value still equals p_expected, the value
-- the caller read and deciphered; otherwise no row comes back and the caller reads again. Runs with the
-- caller's rights. Returns the changed row, or no row.
CREATE OR REPLACE FUNCTION public.mark_sent_email_ignored(p_sent_email_id bigint, p_expected jsonb, p_metadata jsonb)
RETURNS SETOF public.sent_email
LANGUAGE sql SECURITY INVOKER SET search_path = '' AS $$
  UPDATE public.sent_email s
  SET metadata = CASE WHEN jsonb_typeof(s.metadata) = 'object' THEN s.metadata || '{"ignored": true}'::jsonb
                      ELSE p_metadata END
  WHERE s.id = p_sent_email_id
    AND (jsonb_typeof(s.metadata) = 'object' OR (p_metadata IS NOT NULL AND s.metadata = p_expected))
  RETURNING s.*
$$;

REVOKE ALL ON FUNCTION public.mark_sent_email_ignored(bigint, jsonb, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.mark_sent_email_ignored(bigint, jsonb, jsonb) TO authenticated, service_role;

-- The stand-in's own tables, in a schema that the REST gateway serves to the service role only.
CREATE SCHEMA IF NOT EXISTS stand_in;
GRANT USAGE ON SCHEMA stand_in TO service_role, auth_admin;

-- Every mail the stand-in "sends": nothing is delivered; tests and the demo read links and codes here.
CREATE TABLE stand_in.outbox_mail (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  created_at timestamptz NOT NULL DEFAULT now(),
  kind text NOT NULL,
  recipient text NOT NULL,
  subject text NOT NULL DEFAULT '',
  body text NOT NULL DEFAULT '',
  links jsonb NOT NULL DEFAULT '[]',
  code text,
  related jsonb NOT NULL DEFAULT '{}',
  produced_by text NOT NULL DEFAULT ''
);
CREATE INDEX outbox_mail_recipient_idx ON stand_in.outbox_mail (lower(recipient), created_at);

GRANT SELECT, INSERT ON stand_in.outbox_mail TO auth_admin;
GRANT SELECT, INSERT, UPDATE, DELETE ON stand_in.outbox_mail TO service_role;

-- Positions of the demo practice's postal codes (the practice's 79098 and its patients' around Freiburg im
-- Breisgau) for the stand-in's plz_geocache, which the hosted backend fills itself. Applied by scripts/run.
INSERT INTO public.plz_geocache (zip, latitude, longitude) VALUES
  ('79098', 47.9959, 7.8522),
  ('79100', 47.9805, 7.8370),
  ('79102', 47.9880, 7.8710),
  ('79104', 48.0070, 7.8560),
  ('79110', 48.0050, 7.8150),
  ('79194', 48.0425, 7.8657),
  ('79199', 47.9667, 7.9500),
  ('79211', 48.0667, 7.8833),
  ('79224', 48.0333, 7.7667),
  ('79249', 47.9667, 7.8333)
ON CONFLICT (zip) DO UPDATE SET latitude = EXCLUDED.latitude, longitude = EXCLUDED.longitude, updated_at = now();

-- As on the hosted platform, a caller without a session may read the practice table and sees no row (no
-- policy lets it): a poll that runs before the sign-in or after the sign-out finds no practice instead of
-- a refusal.
GRANT SELECT ON public.office TO anon;

-- A weekly meeting ends after it starts: an inverted or empty window would block nothing in planning
-- while the calendar drew it with a negative length. Rows that are marked deleted are left alone, so
-- that a row stored before this rule can still be deleted.
ALTER TABLE public.therapist_meetings
  ADD CONSTRAINT therapist_meetings_end_after_start CHECK (deleted OR end_time > start_time) NOT VALID;

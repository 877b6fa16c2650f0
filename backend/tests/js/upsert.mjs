// Runs upserts through the platform's JavaScript REST client and prints what each answered.
//
//   node upsert.mjs <rest url> <api key> <access token>   (steps as JSON on standard input)
//
// A step: {"table", "values", "options": {onConflict, ignoreDuplicates, defaultToNull}, "select": bool,
// "single": bool}. Printed: a JSON array with {"status", "data", "error"} per step, in order.
import { PostgrestClient } from '@supabase/postgrest-js'

const [restUrl, apiKey, token] = process.argv.slice(2)
if (!restUrl || !apiKey || !token) {
  console.error('usage: node upsert.mjs <rest url> <api key> <access token>')
  process.exit(2)
}

let input = ''
for await (const chunk of process.stdin) input += chunk
const steps = JSON.parse(input)

const client = new PostgrestClient(restUrl, {
  headers: { apikey: apiKey, Authorization: `Bearer ${token}` },
})

const results = []
for (const step of steps) {
  let query = client.from(step.table).upsert(step.values, step.options ?? {})
  if (step.select) query = query.select()
  if (step.single) query = query.single()
  const { status, data, error } = await query
  results.push({ status, data: data ?? null, error: error ?? null })
}
process.stdout.write(JSON.stringify(results))

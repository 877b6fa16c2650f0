// Runs steps through the platform's official JavaScript client and prints what each answered.
//
//   node supabase.mjs <base url> <api key> <access token>   (steps as JSON on standard input)
//
// A step is {"op", ...}:
//   list      {bucket, prefix, options}                   storage listing
//   upload    {bucket, path, text, form, options}         an upload of the text, as a Blob (a form) or raw bytes
//   fetch     {url | bucket + path}                       a plain GET of an address (a bucket's public one);
//                                                         answers {status, headers}
//   select    {table, select, eq: [[column, value]], single, order}
//   insert    {table, values, select, single}             also update (with eq) and upsert (with options)
//   rpc       {name, args, options}
//   put       {table, query, values, prefer}              PUT through the client's own REST address and headers
// Printed: a JSON array with {"status", "data", "error"} per step, in order.
import { createClient } from '@supabase/supabase-js'

const [baseUrl, apiKey, token] = process.argv.slice(2)
if (!baseUrl || !apiKey || !token) {
  console.error('usage: node supabase.mjs <base url> <api key> <access token>')
  process.exit(2)
}

let input = ''
for await (const chunk of process.stdin) input += chunk
const steps = JSON.parse(input)

// These steps use no realtime channel; Node 20 has no WebSocket of its own for the client to find.
class NoWebSocket {
  constructor() {
    throw new Error('no realtime channel is opened here')
  }
}
const client = createClient(baseUrl, apiKey, { accessToken: async () => token, realtime: { transport: NoWebSocket } })

function filtered(query, step) {
  for (const [column, value] of step.eq ?? []) query = query.eq(column, value)
  if (step.order) query = query.order(step.order)
  return query
}

async function run(step) {
  switch (step.op) {
    case 'list':
      return client.storage.from(step.bucket).list(step.prefix, step.options)
    case 'upload': {
      const body = step.form ? new Blob([step.text], { type: step.options?.contentType }) : Buffer.from(step.text)
      return client.storage.from(step.bucket).upload(step.path, body, step.options)
    }
    case 'fetch': {
      const url = step.url ?? client.storage.from(step.bucket).getPublicUrl(step.path).data.publicUrl
      const res = await fetch(url)
      return { status: res.status, data: { headers: Object.fromEntries(res.headers), body: await res.text() }, error: null }
    }
    case 'select': {
      let query = filtered(client.from(step.table).select(step.select), step)
      if (step.single) query = query.single()
      return query
    }
    case 'insert':
    case 'update':
    case 'upsert': {
      let query = client.from(step.table)[step.op](step.values, step.options)
      query = filtered(query, step)
      if (step.select !== undefined) query = query.select(step.select)
      if (step.single) query = query.single()
      return query
    }
    case 'rpc':
      return client.rpc(step.name, step.args, step.options)
    case 'put': {
      const res = await fetch(`${baseUrl}/rest/v1/${step.table}?${step.query}`, {
        method: 'PUT',
        headers: {
          apikey: apiKey,
          Authorization: `Bearer ${token}`,
          'Content-Type': 'application/json',
          Prefer: step.prefer ?? 'return=representation',
        },
        body: JSON.stringify(step.values),
      })
      const text = await res.text()
      const json = text ? JSON.parse(text) : null
      return res.ok ? { status: res.status, data: json, error: null } : { status: res.status, data: null, error: json }
    }
    default:
      throw new Error(`unknown step ${step.op}`)
  }
}

const results = []
for (const step of steps) {
  const { status, data, error } = await run(step)
  // Storage errors carry their answer's status and body apart from the message.
  const plainError = error ? { message: error.message, code: error.code, status: error.status ?? error.statusCode } : null
  results.push({ status: status ?? null, data: data ?? null, error: plainError })
}
process.stdout.write(JSON.stringify(results))

-- POST /api/dive-plans with a plan document of realistic size (about 6 KB), as the diver of
-- VODOZOR_TOKEN, or in turn as each diver of VODOZOR_TOKENS (tokens separated by spaces).
local segments = {}
for i = 1, 40 do
  segments[#segments + 1] = string.format(
    '{"type":"deco_stop","start_depth":%d,"end_depth":%d,"duration":1.5,"run_time":%d,' ..
    '"gas_name":"EAN50","avg_depth":%d}', i, i, 20 + i, i)
end
local counter = 0
wrk.method = "POST"
wrk.path = "/api/dive-plans"
wrk.headers["Content-Type"] = "application/json"
local tokens = {}
for token in string.gmatch(os.getenv("VODOZOR_TOKENS") or os.getenv("VODOZOR_TOKEN"), "%S+") do
  tokens[#tokens + 1] = token
end
request = function()
  counter = counter + 1
  wrk.headers["Authorization"] = "Bearer " .. tokens[counter % #tokens + 1]
  local body = string.format(
    '{"name":"bench %d","folder_id":null,"max_depth":45,"bottom_time":25,' ..
    '"total_runtime":82.5,"circuit_type":"open","segments":[%s]}',
    counter, table.concat(segments, ","))
  return wrk.format(nil, nil, nil, body)
end

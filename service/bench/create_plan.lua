-- POST /api/dive-plans with a plan document of realistic size (about 6 KB).
local segments = {}
for i = 1, 40 do
  segments[#segments + 1] = string.format(
    '{"type":"deco_stop","start_depth":%d,"end_depth":%d,"duration":1.5,"run_time":%d,' ..
    '"gas_name":"EAN50","avg_depth":%d}', i, i, 20 + i, i)
end
local counter = 0
wrk.method = "POST"
wrk.path = "/api/dive-plans"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("VODOZOR_TOKEN")
wrk.headers["Content-Type"] = "application/json"
request = function()
  counter = counter + 1
  local body = string.format(
    '{"name":"bench %d","folder_id":null,"max_depth":45,"bottom_time":25,' ..
    '"total_runtime":82.5,"circuit_type":"open","segments":[%s]}',
    counter, table.concat(segments, ","))
  return wrk.format(nil, nil, nil, body)
end

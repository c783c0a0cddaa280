-- GET /api/dive-plans with the bearer token from VODOZOR_TOKEN.
wrk.method = "GET"
wrk.path = "/api/dive-plans"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("VODOZOR_TOKEN")

-- GET /api/auth/profile/diver with the bearer token from VODOZOR_TOKEN.
wrk.method = "GET"
wrk.path = "/api/auth/profile/diver"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("VODOZOR_TOKEN")

import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

/** The interface language a catalogue file belongs to (src/i18n/locales/<language>/<file>.json). */
const catalogueLanguage = (id: string) => /\/src\/i18n\/locales\/([a-z]{2})\/[^/]+\.json$/.exec(id)?.[1];

// Served from app://vodozor/ by the desktop shell and from / by the account service:
// every asset is addressed from the root.
export default defineConfig({
  base: "/",
  plugins: [react(), tailwindcss()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    chunkSizeWarningLimit: 2000,
    rolldownOptions: {
      output: {
        codeSplitting: {
          // One chunk per interface language: a window fetches only its own language's texts.
          groups: [{ name: (id: string) => (catalogueLanguage(id) ? `texts-${catalogueLanguage(id)}` : null) }],
        },
      },
    },
  },
  server: {
    proxy: {
      "/api": "http://127.0.0.1:8080",
    },
  },
});

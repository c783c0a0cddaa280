import { afterEach } from "vitest";
import { cleanup } from "@testing-library/react";
import { catalogues, initI18n, setLanguage } from "../i18n";

// Every language at once: tests switch languages and read texts without waiting.
await initI18n(catalogues);

afterEach(async () => {
  cleanup();
  localStorage.clear();
  sessionStorage.clear();
  await setLanguage("en");
  localStorage.clear();
});

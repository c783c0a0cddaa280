import { afterEach } from "vitest";
import { cleanup } from "@testing-library/react";
import { initI18n, setLanguage } from "../i18n";

initI18n();

afterEach(async () => {
  cleanup();
  localStorage.clear();
  sessionStorage.clear();
  await setLanguage("en");
  localStorage.clear();
});

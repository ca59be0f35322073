// The Vite build of a harness page for the browser tests and benchmarks: the
// product's Chromium target, the repository's public files (Quran text, font),
// assets kept as files so the pages load them as the product does.
import { fileURLToPath } from "node:url";
import path from "node:path";
import react from "@vitejs/plugin-react";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

/** configUrl: the config's import.meta.url; pages: its HTML files, beside it. */
export function harnessConfig(configUrl, pages) {
  const here = path.dirname(fileURLToPath(configUrl));
  return {
    root: here,
    publicDir: path.join(repo, "public"),
    base: "./",
    logLevel: "warn",
    plugins: [react()],
    build: {
      target: "chrome102",
      cssTarget: "chrome102",
      emptyOutDir: true,
      assetsInlineLimit: 0,
      chunkSizeWarningLimit: 8000,
      rollupOptions: { input: pages.map((p) => path.join(here, p)) },
    },
  };
}

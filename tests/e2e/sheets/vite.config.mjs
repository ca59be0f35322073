// Builds the study sheets harness page for the browser tests and the sheets
// benchmark, for the same Chromium target as the product.
import { fileURLToPath } from "node:url";
import path from "node:path";
import react from "@vitejs/plugin-react";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../../..");

export default {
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
    // The harness bundles the whole Quran text on purpose.
    chunkSizeWarningLimit: 8000,
    rollupOptions: { input: path.join(here, "sheets.html") },
  },
};

// Builds the whole-app harness page (the page's own assembly over
// localStorage) for the browser tests and the theme benchmark.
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
    rollupOptions: { input: path.join(here, "app.html") },
  },
};

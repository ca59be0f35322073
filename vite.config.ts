import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The host's web view is Chromium 102 (Qt WebEngine 6.4): build for it.
export default defineConfig({
  root: ".",
  publicDir: "public",
  plugins: [react()],
  build: {
    target: "chrome102",
    cssTarget: "chrome102",
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // The Quran text travels inside the bundle (about 1.4 MB before compression).
    chunkSizeWarningLimit: 2500,
  },
  preview: { port: 4173, strictPort: true },
});

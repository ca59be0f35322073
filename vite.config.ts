import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { VitePWA } from "vite-plugin-pwa";
import { checkStylesUnder } from "./scripts/styleCheck.mjs";

// The host's web view is Chromium 102 (Qt WebEngine 6.4): build for it.
export default defineConfig({
  root: ".",
  publicDir: "public",
  plugins: [
    react(),
    // Styles cannot collide: the build stops on a component class outside a
    // CSS Module or a class name defined in two stylesheets.
    {
      name: "nurvela-style-check",
      buildStart() {
        const problems = checkStylesUnder(fileURLToPath(new URL("./ui", import.meta.url)));
        if (problems.length > 0) this.error(`Style check failed:\n${problems.join("\n")}`);
      },
    },
    // The plain web page's response headers: its security policy names the
    // audio hosts the page fetches from (the alternate verse host is the
    // native host's own fallback), from the one list of them.
    {
      name: "nurvela-web-headers",
      generateBundle() {
        const read = (file: string) => readFileSync(fileURLToPath(new URL(file, import.meta.url)), "utf8");
        const hosts = JSON.parse(read("./data/audioHosts.json")) as Record<string, string>;
        const used = [hosts.verse, hosts.mirror, hosts.word];
        if (used.some((h) => !h)) this.error("data/audioHosts.json lacks verse, mirror or word");
        const origins = used.map((h) => `https://${h}`).join(" ");
        const source = read("./data/webHeaders.template").replaceAll("%AUDIO_ORIGINS%", origins);
        this.emitFile({ type: "asset", fileName: "_headers", source });
      },
    },
    // The plain web page's manifest and offline worker. The page registers
    // the worker itself, and only outside the host.
    VitePWA({
      injectRegister: null,
      registerType: "autoUpdate",
      filename: "sw.js",
      manifestFilename: "manifest.webmanifest",
      includeManifestIcons: false,
      manifest: {
        id: "/",
        name: "Nurvela 2",
        short_name: "Nurvela",
        description: "Overlay Windows de revision du Coran",
        lang: "fr",
        dir: "ltr",
        start_url: "/",
        scope: "/",
        display: "standalone",
        background_color: "#101226",
        theme_color: "#101226",
        icons: [
          { src: "/icons/32x32.png", sizes: "32x32", type: "image/png" },
          { src: "/icons/128x128.png", sizes: "128x128", type: "image/png" },
          { src: "/icons/256x256.png", sizes: "256x256", type: "image/png" },
          { src: "/icons/512x512.png", sizes: "512x512", type: "image/png", purpose: "any" },
        ],
      },
      workbox: {
        // One worker file: the Workbox runtime goes inside it.
        inlineWorkboxRuntime: true,
        globPatterns: ["**/*.{html,js,css,ttf,txt,xml,png}"],
        // The Quran text and its metadata are files read at start.
        maximumFileSizeToCacheInBytes: 8 * 1024 * 1024,
        navigateFallback: "/index.html",
        cleanupOutdatedCaches: true,
      },
    }),
  ],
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

import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx", "data/**/*.test.ts"],
    environment: "node",
    globalSetup: ["data/vitestSetup.ts"],
    setupFiles: ["ui/testing/corpusSetup.ts"],
  },
});

import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";

const TESTING = { group: ["**/testing/*"], message: "Test helpers are for tests only." };
const VIEWS_AND_REACT = {
  group: ["**/views/*", "react", "react/*", "react-dom", "react-dom/*"],
  message: "The core imports no views and no React.",
};

export default tseslint.config(
  { ignores: ["dist", "build", "build-*", "node_modules", "data/generated", "public", ".cache"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["ui/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
    },
  },
  {
    // Test helpers stay out of the product.
    files: ["ui/**/*.{ts,tsx}"],
    ignores: ["ui/testing/**", "**/*.test.{ts,tsx}"],
    rules: { "no-restricted-imports": ["error", { patterns: [TESTING] }] },
  },
  {
    // The core is framework-free and knows no view.
    files: ["ui/model/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": ["error", { patterns: [VIEWS_AND_REACT] }] },
  },
  {
    files: ["ui/model/**/*.{ts,tsx}"],
    ignores: ["**/*.test.{ts,tsx}"],
    rules: { "no-restricted-imports": ["error", { patterns: [VIEWS_AND_REACT, TESTING] }] },
  },
  {
    files: ["**/*.{js,mjs}"],
    // Node scripts; test files also pass functions that run inside the page.
    languageOptions: {
      globals: Object.fromEntries(
        [
          "process",
          "console",
          "URL",
          "fetch",
          "setTimeout",
          "clearTimeout",
          "setInterval",
          "clearInterval",
          "performance",
          "Buffer",
          "structuredClone",
          "AbortController",
          "window",
          "document",
          "localStorage",
          "navigator",
          "requestAnimationFrame",
        ].map((name) => [name, "readonly"]),
      ),
    },
  },
);

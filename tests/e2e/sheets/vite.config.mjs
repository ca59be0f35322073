// Builds the study sheets harness page for the browser tests and the sheets
// benchmark.
import { harnessConfig } from "../support/harnessVite.mjs";

export default harnessConfig(import.meta.url, ["sheets.html"]);

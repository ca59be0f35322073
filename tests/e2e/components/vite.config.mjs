// Builds the components harness page for the browser tests.
import { harnessConfig } from "../support/harnessVite.mjs";

export default harnessConfig(import.meta.url, ["sheet.html"]);

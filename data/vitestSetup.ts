// Unit tests read the generated Quran texts: make sure they exist and are current.
// @ts-expect-error plain JavaScript module
import { generate } from "./generate.mjs";

export default async function setup(): Promise<void> {
  await generate();
}

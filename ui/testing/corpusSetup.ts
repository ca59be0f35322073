// Every unit test runs with the Quran corpus installed, as the page does at start.
import { ensureCorpus } from "../model/quran/quranData";

ensureCorpus();

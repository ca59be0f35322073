// The help sheet's texts: the quick guide, the bar buttons, the shortcuts
// (their keys read from the window key map) and the credits.
import { KEY_BINDINGS, type KeyBinding, type KeyHandlerName } from "../../../model/session/keymap";
import { RECITERS } from "../../../audio/reciters";
import type { BarButtonId } from "../../chrome/barModel";

export const HELP_TITLE = "Aide";
export const TOC_LABEL = "Sommaire de l'aide";

export type HelpTarget = "guide" | "marks" | "offline" | "bar" | "shortcuts" | "about";

/** The table of contents, in order. */
export const TOC: readonly { label: string; target: HelpTarget }[] = [
  { label: "Modes", target: "guide" },
  { label: "Marquage", target: "marks" },
  { label: "Hors ligne", target: "offline" },
  { label: "Boutons", target: "bar" },
  { label: "Raccourcis", target: "shortcuts" },
  { label: "À propos", target: "about" },
];

export const SECTION_TITLES = {
  guide: "Guide express",
  bar: "Boutons de la barre",
  shortcuts: "Raccourcis",
  about: "À propos et licences",
} as const;

/** A bold lead-in and the text after it. */
interface Point {
  lead: string;
  text: string;
}

export type GuideIcon = "minimal" | "focus" | "normal" | "review" | "marks" | "offline";

interface GuideEntry {
  icon: GuideIcon;
  title: string;
  body: string;
  points?: readonly Point[];
  /** Where the table of contents lands inside the guide. */
  target?: HelpTarget;
}

export const GUIDE: readonly GuideEntry[] = [
  {
    icon: "minimal",
    title: "Minimaliste",
    body: "Fenêtre compacte flottante, un verset à la fois. Idéal en widget pendant le travail — les contrôles s'effacent au repos.",
  },
  {
    icon: "focus",
    title: "Minimaliste Focus",
    body: "Permet d'activer un grossissement des lettres, idéal quand on est en mode minimaliste avec une fenêtre compacte.",
  },
  {
    icon: "normal",
    title: "Normal",
    body: "La vue la plus complète et la plus personnalisable.",
    points: [
      { lead: "Texte en arabe et sa traduction", text: " : pour le sens et le contexte." },
      { lead: "Tafsir", text: " : des explications détaillées." },
      {
        lead: "Audio mot-à-mot",
        text: " : clique sur n'importe quel mot pour entendre sa prononciation seule.",
      },
    ],
  },
  {
    icon: "review",
    title: "Révision & playlists",
    body: "L'espace pour consolider ce qui est appris.",
    points: [
      { lead: "Onglet Révision", text: " : retrouver les versets fragiles et ceux à réviser." },
      { lead: "Atlas de maîtrise", text: " : ta progression sur tout le Coran, d'un coup d'œil." },
      {
        lead: "Playlists personnalisées",
        text: " : enchaîner plusieurs passages sans les re-sélectionner.",
      },
    ],
  },
  {
    icon: "marks",
    title: "Fragile & maîtrise",
    body: "Marque chaque verset selon sa solidité, pour cibler la révision.",
    target: "marks",
  },
  {
    icon: "offline",
    title: "Téléchargement hors ligne",
    body: "Deux audios distincts par section.",
    target: "offline",
  },
];

export type MarkIcon = "flame" | "leaf" | "scar";

/** The legend of the "Fragile & maîtrise" entry. */
export const MARK_LEGEND: readonly { icon: MarkIcon; name: string; keys: readonly Point[] }[] = [
  {
    icon: "flame",
    name: "Fragile",
    keys: [
      { lead: "F", text: "marquer / intensifier" },
      { lead: "Maj + F", text: "retirer" },
    ],
  },
  {
    icon: "leaf",
    name: "Maîtrisé",
    keys: [
      { lead: "M", text: "marquer" },
      { lead: "Maj + M", text: "retirer" },
      { lead: "A", text: "maîtrise auto pendant la lecture" },
    ],
  },
  {
    icon: "scar",
    name: "Maîtrisé, historiquement difficile",
    keys: [{ lead: "", text: "automatique : un verset fragile puis maîtrisé garde une cicatrice." }],
  },
];

export const OFFLINE_KINDS = {
  verses: { tag: "VERSETS", text: "la récitation complète par le récitateur choisi." },
  words: { tag: "MOTS", text: "chaque mot prononcé seul." },
  note: "Cocher « audio des mots isolés » télécharge aussi les MOTS ; sinon seuls les VERSETS sont récupérés.",
} as const;

/** The bar's buttons, each drawn with the bar's own icon. */
export const BAR_BUTTONS: readonly { icon: BarButtonId; name: string; text: string }[] = [
  { icon: "passage", name: "Passage", text: "Choisir le passage (juz, sourate, révision)." },
  { icon: "focus", name: "Focus loupe", text: "Grossir les lettres en mode minimaliste." },
  { icon: "tafsir", name: "Tafsir", text: "Ouvrir l'explication abrégée du verset (Al-Mukhtasar)." },
  { icon: "lock", name: "Verrou", text: "Figer la fenêtre et l'interface (anti-déplacement)." },
  { icon: "pin", name: "Épingle", text: "Garder la fenêtre au-dessus des autres." },
  { icon: "ghost", name: "Fantôme", text: "Rendre la fenêtre transparente aux clics." },
  { icon: "settings", name: "Paramètres", text: "Récitateur, voile, décor, sauvegardes…" },
  { icon: "minimize", name: "Réduire", text: "Réduire la fenêtre dans la barre système." },
  {
    icon: "maximize",
    name: "Agrandir",
    text: "Agrandir la fenêtre en plein écran ou la restaurer à sa taille.",
  },
  { icon: "view", name: "Vue", text: "Passer de la vue minimaliste à la vue lecteur (et inversement)." },
  { icon: "close", name: "Fermer", text: "Fermer la fenêtre." },
];

// ------------------------------------------------------------------ shortcuts

/**
 * The shortcut rows in the order shown: the handlers each row explains and
 * its label. The keys themselves come from the key map.
 */
export const SHORTCUT_ROWS: readonly { handlers: readonly KeyHandlerName[]; label: string }[] = [
  { handlers: ["onTogglePlay"], label: "Lire / mettre en pause" },
  { handlers: ["onPrev", "onNext"], label: "Aller au verset précédent / suivant" },
  { handlers: ["onToggleFragile"], label: "Marquer le verset comme fragile (intensifie si répété)" },
  { handlers: ["onRemoveFragile"], label: "Retirer la flamme du verset" },
  { handlers: ["onToggleMastered"], label: "Marquer le verset comme maîtrisé" },
  { handlers: ["onUnmarkMastered"], label: "Retirer la maîtrise du verset" },
  { handlers: ["onToggleAutoMaster"], label: "Activer / couper la maîtrise auto pendant la lecture" },
  {
    handlers: ["onGrade"],
    label: "Après une révélation : Raté / Hésité / Su — programme la prochaine révision",
  },
  { handlers: ["onToggleRecall"], label: "Masquer / révéler le texte" },
  { handlers: ["onCyclePractice"], label: "Changer le voile (complet / premiers mots / masqué)" },
  { handlers: ["onCycleDisplay"], label: "Changer de vue (coup d'œil / lecteur)" },
  { handlers: ["onOpenPassage"], label: "Choisir le passage (Juz / Sourate / Révision)" },
  { handlers: ["onToggleTafsir"], label: "Afficher le Tafsir Al-Mukhtasar" },
  { handlers: ["onToggleGhost"], label: "Activer le mode fantôme (clics traversants)" },
  { handlers: ["onToggleLock"], label: "Verrouiller l'interface" },
  { handlers: ["onQuit"], label: "Quitter Nurvela" },
  {
    handlers: ["onEscape"],
    label: "Fermer le panneau ouvert ; sinon masquer la fenêtre (icône près de l'horloge)",
  },
  { handlers: ["onToggleHelp"], label: "Afficher cette aide" },
];

const CODE_CAPTIONS: Record<string, string> = {
  Space: "Espace",
  ArrowLeft: "←",
  ArrowRight: "→",
  Escape: "Échap",
};

/** How a binding's key is written in a key cap ("Maj + F", "Ctrl + L", "Espace", "1"). */
export function keyCaption(b: KeyBinding): string {
  let base: string;
  if (b.code !== undefined) base = CODE_CAPTIONS[b.code] ?? b.code.replace(/^(Digit|Numpad)/, "");
  else base = (b.key ?? "").toUpperCase();
  const mods = [b.ctrl ? "Ctrl" : null, b.shift ? "Maj" : null].filter((m) => m !== null);
  return [...mods, base].join(" + ");
}

interface ShortcutRow {
  keys: string;
  label: string;
}

/** The shortcuts as help lists them, from the given bindings (the window's by default). */
export function shortcutRows(bindings: readonly KeyBinding[] = KEY_BINDINGS): ShortcutRow[] {
  return SHORTCUT_ROWS.flatMap(({ handlers, label }) => {
    const captions: string[] = [];
    for (const handler of handlers)
      for (const b of bindings)
        if (b.handler === handler && !captions.includes(keyCaption(b))) captions.push(keyCaption(b));
    if (captions.length === 0) return [];
    // Arrows read as a pair; other alternatives are listed with slashes.
    const arrows = captions.every((c) => c === "←" || c === "→");
    return [{ keys: captions.join(arrows ? " " : " / "), label }];
  });
}

// ------------------------------------------------------------------ credits

export const ABOUT_TEXT =
  "Nurvela 2 est gratuit et non commercial. Il ne collecte aucune donnée : réglages et progression restent sur ton ordinateur. Les contenus ci-dessous appartiennent à leurs auteurs.";

export const CLOSING_TEXT =
  "Les gloses et traductions peuvent contenir des erreurs. Pour un point de religion, réfère-toi à un enseignant qualifié.";

interface Credit {
  name: string;
  use: string;
  licence: string;
}

const reciterNames = RECITERS.map((r) => r.name).join(", ");

export const CREDITS: readonly Credit[] = [
  {
    name: "Tanzil Project",
    use: "Texte coranique (Uthmani 1.1)",
    licence: "CC BY 3.0, source : tanzil.net",
  },
  {
    name: "Amiri Quran (The Amiri Project Authors)",
    use: "Police arabe",
    licence: "SIL Open Font License 1.1",
  },
  {
    name: "QuranEnc — Saheeh International (anglais), Noor International Center / Montada (français)",
    use: "Traductions des versets, affichées en direct depuis le service, avec leur version sous le texte",
    licence:
      "Republication autorisée par QuranEnc : texte inchangé, éditeur et source cités, version affichée, dernière version utilisée",
  },
  {
    name: "QuranEnc — Al-Mukhtasar fi Tafsir al-Quran al-Karim (français et anglais)",
    use: "Tafsir abrégé, affiché en direct depuis le service",
    licence: "Mêmes conditions de republication QuranEnc",
  },
  {
    name: "Quran Foundation",
    use: "Audio des mots (mot à mot)",
    licence: "Soumis aux conditions de la Quran Foundation",
  },
  {
    name: "Quran Foundation",
    use: `Audio des versets, récitateurs : ${reciterNames}`,
    licence: "Contenu Quran Foundation ; crédit QF + récitateur, aucun re-hébergement",
  },
];

// ------------------------------------------------------------------ welcome card

export const WELCOME = {
  label: "Bienvenue",
  glyph: "۞",
  tagline: "Le Coran qui vit dans ta journée de travail.",
  keys: [
    { keys: "Espace", text: "lecture / pause" },
    { keys: "F", text: "marquer un verset fragile" },
    { keys: "H", text: "masquer / révéler" },
    { keys: "D", text: "changer de vue" },
    { keys: "?", text: "tous les raccourcis" },
  ],
  hint: "Les contrôles s'effacent au repos — bouge la souris pour les rappeler.",
  start: "Commencer",
} as const;

// The reader toolbar: zoom group, then the display toggles on the right.
import calm from "../chrome/calmChrome.module.css";
import { cx } from "../components/classNames";
import css from "./ReaderToolbar.module.css";
import type { StudyStore } from "../../model/record/store";
import { Icon } from "../components/Icon";
import { useMotionAllowed } from "../motion";
import { toolbarToggles } from "./rowModel";
import { stepZoom, zoomGroup } from "./zoom";

export function ReaderToolbar(props: {
  store: StudyStore;
  zoom: number;
  wordByWordAvailable: boolean;
  readerWordByWord: boolean;
  readerTranslation: boolean;
  autoMaster: boolean;
}) {
  const { store } = props;
  const g = zoomGroup(props.zoom);
  const toggles = toolbarToggles(props);
  const moving = useMotionAllowed();
  const act = {
    wordByWord: () => store.update({ readerWordByWord: !store.get().readerWordByWord }),
    translation: () => store.update({ readerTranslation: !store.get().readerTranslation }),
    autoMaster: () => store.toggleAutoMaster(),
  };
  return (
    <div className={cx(css.toolbar, calm.chrome)} role="toolbar" aria-label="Lecture">
      <div className={css.zoom} data-part="zoom">
        <button
          type="button"
          title={g.out.title}
          aria-label={g.out.title}
          disabled={g.out.disabled}
          onClick={() => store.update({ readerZoom: stepZoom(store.get().readerZoom, -1) })}
        >
          <Icon name="zoomOut" size={14} />
        </button>
        <span className={css.zoomValue}>{g.value}</span>
        <button
          type="button"
          title={g.in.title}
          aria-label={g.in.title}
          disabled={g.in.disabled}
          onClick={() => store.update({ readerZoom: stepZoom(store.get().readerZoom, 1) })}
        >
          <Icon name="zoomIn" size={14} />
        </button>
        <button
          type="button"
          title={g.reset.title}
          aria-label={g.reset.title}
          disabled={g.reset.disabled}
          onClick={() => store.update({ readerZoom: 1 })}
        >
          <Icon name="reset" size={14} />
        </button>
      </div>
      <div className={css.toggles} data-part="toggles">
        {toggles.map((t) => (
          <button
            key={t.id}
            type="button"
            className={css.toggle}
            data-toggle={t.id}
            title={t.title}
            aria-pressed={t.pressed}
            onClick={act[t.id]}
          >
            {t.id === "autoMaster" && (
              <span
                className={css.pulseDot}
                data-on={t.pulse || undefined}
                data-still={(t.pulse && !moving) || undefined}
              />
            )}
            {t.label}
          </button>
        ))}
      </div>
    </div>
  );
}
